-- The plant's schemas and the role the report library enables, for a test schema on a site's
-- test database (never on the plant's production database). Run by a DBA in SQL*Plus or SQLcl:
--   @01_schemas.sql   then @02_tables.sql, @tavro_clausula_in.sql, @03_grants.sql
-- The role's password is asked for (substitution variable ROLE_PASSWORD); it is the value of
-- the library's setting Database/RolePassword (R10_TAVRO_USER_PASSWORD). The schemas are
-- schema-only accounts (Oracle 18c and later): nobody logs in as them.

SET VERIFY OFF
ACCEPT ROLE_PASSWORD CHAR PROMPT 'Password of the role TAVRO_USER: ' HIDE

CREATE USER TAVRO NO AUTHENTICATION QUOTA UNLIMITED ON USERS;
CREATE USER TAVRO_FIS NO AUTHENTICATION QUOTA UNLIMITED ON USERS;
CREATE USER TAVRO_VEN NO AUTHENTICATION QUOTA UNLIMITED ON USERS;
CREATE USER TAVRO_PCP NO AUTHENTICATION QUOTA UNLIMITED ON USERS;
CREATE USER TAVRO_MAT NO AUTHENTICATION QUOTA UNLIMITED ON USERS;
CREATE USER TAVRO_PEC NO AUTHENTICATION QUOTA UNLIMITED ON USERS;

-- The packages of the schemas run with their owner's rights and read across schemas.
GRANT CREATE PROCEDURE TO TAVRO, TAVRO_PEC;

CREATE ROLE TAVRO_USER IDENTIFIED BY "&ROLE_PASSWORD";
UNDEFINE ROLE_PASSWORD
