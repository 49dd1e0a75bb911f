select /*PRG#8431*/ *
 from(
select l.id_linha_producao,
       l.codigo_empresa,
       l.descricao descricao,
       decode(l.codigo_empresa, TAVRO.PKG_TAVRO.Get_Empresa, 1, 2) campo_ordem
from tavro_pcp.linha_producao l,
     tavro_fis.empresa e
where l.codigo_empresa = e.codigo_empresa
  AND l.Ativa=1
  AND TAVRO.PERMISSAO_EMPRESA( e.codigo_empresa) = 1
  AND l.tipo_processo = 'M'
)order by campo_ordem, descricao

 

 

 
