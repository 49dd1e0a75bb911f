select data_emissao_relatorio
  from tavro_pec.parametros
  where codigo_empresa = :codigo_empresa
