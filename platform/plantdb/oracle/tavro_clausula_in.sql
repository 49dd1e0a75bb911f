-- IN-list table of the report library on a real site: lists of values (chamber codes,
-- destination codes, lot numbers, chamber openings) by key, private to each session.
-- A global temporary table keeps each session's rows apart; ON COMMIT PRESERVE ROWS keeps
-- them across the commits that follow every statement, until the session ends.

CREATE GLOBAL TEMPORARY TABLE TAVRO.CLAUSULA_IN (
    CHAVE     NUMBER(9)      NOT NULL,
    NUMERO    NUMBER,
    CARACTER  VARCHAR2(4000),
    DATA      DATE
) ON COMMIT PRESERVE ROWS;

CREATE INDEX TAVRO.CLAUSULA_IN_NUMERO ON TAVRO.CLAUSULA_IN (CHAVE, NUMERO);
CREATE INDEX TAVRO.CLAUSULA_IN_CARACTER ON TAVRO.CLAUSULA_IN (CHAVE, CARACTER);

GRANT SELECT, INSERT, DELETE ON TAVRO.CLAUSULA_IN TO TAVRO_USER;
