#!/usr/bin/env python3
"""Recomputes the sheets Pecuaristas, Propriedades, Dias, Câmaras and Tipificação of an
`r10 qualidade` workbook straight from the plant tables, with Python's sqlite3, and compares
every cell. Written apart from the C++ code, from the report's rules:

- the session's company; its active slaughter lines; its carcasses slaughtered in the period;
- each half counts once: its latest plausible reading (3 to 9) in time among its records in
  cooling chambers (type "C", active or not): DATA_MEDICAO_PH, a reading without a time after the
  timed ones, ties by the later opening, then the later record; none: "sem medição";
- the carcass is the unit of the rates: high when its highest counted half (in the group) is at
  or above 6,00;
- "Conforme Para": the destinations (active, type "P", by priority) whose range the latest record
  of each side (by opening, then record) meets, per half or for the whole carcass as the
  company's parameter says; none for a carcass to rendering; codes past 100 characters dropped;
- Wilson intervals, the funnel's limits with Spiegelhalter's additive overdispersion, Laney's p'
  limits.

usage: recalcula_qualidade.py PLANILHA.xlsx BANCO.db DE ATE [EMPRESA]   (dates yyyy-mm-dd)
Prints "OK <cells compared>" or each difference.
"""
import datetime as dt
import math
import sqlite3
import sys

import openpyxl

xlsx, banco, de, ate = sys.argv[1:5]
empresa = int(sys.argv[5]) if len(sys.argv) > 5 else 1
con = sqlite3.connect(banco)
D0 = dt.date(1899, 12, 30)


def dia(texto):
    return (dt.date.fromisoformat(texto[:10]) - D0).days


def tempo(texto):
    if texto is None:
        return None
    d = dt.datetime.fromisoformat(texto)
    return (d - dt.datetime(1899, 12, 30)).total_seconds() / 86400.0


DE, ATE = dia(de), dia(ate)
Z95, Z998 = 1.959963984540054, 3.090232306167813
POUCAS = 30

julga_banda = (con.execute("SELECT UTILIZA_DESCLASSIFICACAO_BANDA FROM TAVRO_PEC__PARAMETROS WHERE CODIGO_EMPRESA=?",
                           (empresa,)).fetchone() or (0,))[0] == 1
linhas = [r[0] for r in con.execute("SELECT ID_LINHA_PRODUCAO FROM TAVRO_PCP__LINHA_PRODUCAO WHERE CODIGO_EMPRESA=? "
                                    "AND ATIVA=1 AND TIPO_PROCESSO='M'", (empresa,))]
destinos = list(con.execute("SELECT SIGLA, MINIMO_PH, LIMITE_PH, MINIMO_PH_MATURADO, LIMITE_PH_MATURADO "
                            "FROM TAVRO_PEC__DESTINO_ABATE WHERE ATIVO=1 AND TIPO_DESTINO='P' ORDER BY PRIORIDADE, SIGLA"))


def cent(v):
    return math.floor(v * 100 + 0.5) if v >= 0 else -math.floor(-v * 100 + 0.5)


def aceita(dest, ph, maturacao):
    _, mn, lm, mnm, lmm = dest
    if maturacao and (mnm is not None or lmm is not None):
        mn, lm = mnm, lmm
    if mn is not None and cent(ph) < cent(mn):
        return False
    if lm is not None and cent(ph) > cent(lm):
        return False
    return True


def conformes(meias):
    """meias: (ph, resultado, maturacao) of the latest record of each side judged."""
    if not meias:
        return set()
    out, tam = set(), 0
    for dest in destinos:
        if all(r == 'EX' and ph is not None and aceita(dest, ph, m) for ph, r, m in meias):
            tam += (2 if tam else 0) + len(dest[0])
            if tam > 100:
                break
            out.add(dest[0])
    return out


carcacas = {}
q = ",".join("?" * len(linhas))
for row in con.execute(f"""
    SELECT R.ID_REGISTRO_ABATE, R.DATA_ABATE, O.ID_ENTIDADE_PECUARISTA, O.ID_PROPRIEDADE_RURAL,
           T.SEXO, T.DENTICAO, T.GRAXARIA
      FROM TAVRO_PEC__REGISTRO_ABATE R
      JOIN TAVRO_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
      LEFT JOIN TAVRO_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
      LEFT JOIN TAVRO_PEC__TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
     WHERE R.CODIGO_EMPRESA = ? AND R.ID_LINHA_PRODUCAO IN ({q})""", [empresa] + linhas):
    d = dia(row[1])
    if DE <= d <= ATE:
        carcacas[row[0]] = dict(dia=d, pec=row[2] or 0, prop=row[3] or 0, sexo=(row[4] or "").strip(),
                                dent=-1 if row[5] is None else row[5], grax=row[6] == 1, regs=[])
for c, banda, ph, med, res, item, abertura, mat, camara, tipo in con.execute("""
    SELECT I.ID_REGISTRO_ABATE, I.BANDA, I.VALOR_PH, I.DATA_MEDICAO_PH, I.RESULTADO_CLASSIFICACAO,
           I.ID_HISTORICO_ABERTURA_CAMARA_ITEM, H.DATA_ABERTURA_CAMARA, H.MATURACAO, H.ID_CAMARA, C.TIPO_CAMARA
      FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I
      JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
      JOIN TAVRO_MAT__CAMARA C ON C.ID_CAMARA = H.ID_CAMARA"""):
    if c in carcacas:
        carcacas[c]["regs"].append((banda, ph, tempo(med), res, item, tempo(abertura), mat == 1, camara, tipo))

# the counted half and "Conforme Para" of each side
for c in carcacas.values():
    c["meias"] = {}
    ultimos = {}
    for lado in (1, 2):
        regs = [r for r in c["regs"] if r[0] == lado]
        if regs:
            ultimos[lado] = max(regs, key=lambda r: (r[5], r[4]))
        contaveis = [r for r in regs if r[8] == 'C' and r[1] is not None and 3.0 <= r[1] <= 9.0]
        if contaveis:
            r = max(contaveis, key=lambda r: (r[2] is not None, r[2] or 0, r[5], r[4]))
            c["meias"][lado] = dict(ph=cent(r[1]), camara=r[7], conf=set())
    if not c["grax"]:
        def meia(r):
            return (r[1], r[3], r[6])
        if julga_banda:
            for lado, m in c["meias"].items():
                m["conf"] = conformes([meia(ultimos[lado])])
        else:
            cf = conformes([meia(r) for r in ultimos.values()])
            for m in c["meias"].values():
                m["conf"] = cf


def nova():
    return dict(car=0, cara=0, meias=0, acima=0, soma=0, conf={d[0]: 0 for d in destinos})


def soma(g, meias):
    if not meias:
        return
    g["car"] += 1
    g["cara"] += max(m["ph"] for m in meias) >= 600
    for m in meias:
        g["meias"] += 1
        g["acima"] += m["ph"] >= 600
        g["soma"] += m["ph"]
        for s in m["conf"]:
            g["conf"][s] += 1


grupos = {k: {} for k in ("pec", "prop", "dia", "tip", "cam")}
geral = nova()
pecdia = {}
meio = DE + (ATE - DE) // 2
metades = {}
for c in carcacas.values():
    meias = list(c["meias"].values())
    if not meias:
        continue
    soma(geral, meias)
    for k, chave in (("pec", c["pec"]), ("prop", c["prop"]), ("dia", c["dia"]), ("tip", (c["sexo"], c["dent"]))):
        soma(grupos[k].setdefault(chave, nova()), meias)
    for cam in {m["camara"] for m in meias}:
        soma(grupos["cam"].setdefault(cam, nova()), [m for m in meias if m["camara"] == cam])
    alta = max(m["ph"] for m in meias) >= 600
    pd = pecdia.setdefault((c["dia"], c["pec"]), [0, 0])
    pd[0] += 1
    pd[1] += alta
    mt = metades.setdefault(c["pec"], [0, 0, 0, 0])
    o = 0 if c["dia"] <= meio else 2
    mt[o] += 1
    mt[o + 1] += alta

p0 = geral["cara"] / geral["car"]


def wilson(k, n):
    if n == 0:
        return 0.0, 0.0
    p, z2 = k / n, Z95 * Z95
    centro = (p + z2 / (2 * n)) / (1 + z2 / n)
    meio_ = Z95 / (1 + z2 / n) * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n))
    return max(0.0, centro - meio_), min(1.0, centro + meio_)


def zscore(k, n):
    return (k / n - p0) / math.sqrt(p0 * (1 - p0) / n)


# the funnel: Spiegelhalter's additive random effect on winsorised z-scores
unid = [(g["cara"], g["car"]) for g in grupos["pec"].values()]
zs = sorted(zscore(k, n) for k, n in unid)
I = len(zs)
kw = I // 10
for j in range(kw):
    zs[j] = zs[kw]
    zs[I - 1 - j] = zs[I - 1 - kw]
phi = sum(z * z for z in zs) / I
w = [n / (p0 * (1 - p0)) for _, n in unid]
den = sum(w) - sum(x * x for x in w) / sum(w)
tau2 = (I * phi - (I - 1)) / den if I * phi > I - 1 and den > 0 else 0.0


def funil(n, z):
    s = math.sqrt(p0 * (1 - p0) / n + tau2)
    return max(0.0, p0 - z * s), min(1.0, p0 + z * s)


# Laney's p' chart
dias = sorted(grupos["dia"])
zd = [zscore(grupos["dia"][d]["cara"], grupos["dia"][d]["car"]) for d in dias]
sigma_z = 1.0
if len(zd) >= 2:
    sigma_z = max(1.0, sum(abs(zd[i] - zd[i - 1]) for i in range(1, len(zd))) / (len(zd) - 1) / (2 / math.sqrt(math.pi)))


def laney(n):
    s = sigma_z * math.sqrt(p0 * (1 - p0) / n)
    return max(0.0, p0 - 3 * s), min(1.0, p0 + 3 * s)


def br(v, casas):
    t = f"{v:,.{casas}f}"
    return t.replace(",", "X").replace(".", ",").replace("X", ".")


nomes = {i: (cod, nome.strip()) for i, cod, nome in con.execute(
    "SELECT ID_ENTIDADE, CODIGO_ENTIDADE, NOME FROM TAVRO_VEN__ENTIDADE")}
props = {i: (n.strip(), (m or "").strip(), (u or "").strip()) for i, n, m, u in con.execute(
    "SELECT ID_PROPRIEDADE_RURAL, NOME, MUNICIPIO, UF FROM TAVRO_PEC__PROPRIEDADE_RURAL")}
dono = {}
for f, e in con.execute("""SELECT O.ID_PROPRIEDADE_RURAL, O.ID_ENTIDADE_PECUARISTA FROM TAVRO_PEC__ORDEM_COMPRA_GADO O
                           WHERE O.ID_PROPRIEDADE_RURAL IS NOT NULL"""):
    dono[f] = e
camaras = {i: (cod, f"{num} - {desc}") for i, cod, num, desc in con.execute(
    "SELECT ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO FROM TAVRO_MAT__CAMARA")}


def nome_pec(i):
    if i in nomes:
        return nomes[i][1]
    return "(lote sem ordem de compra)" if i == 0 else "(pecuarista %s)" % i


def resumo(g):
    ic = wilson(g["cara"], g["car"])
    c = [g["car"], g["cara"], 100 * g["cara"] / g["car"], 100 * ic[0], 100 * ic[1], g["meias"], g["acima"],
         100 * g["acima"] / g["meias"], math.floor(g["soma"] / g["meias"] / 100 * 1000 + 0.5) / 1000,
         "sim" if g["car"] < POUCAS else None]
    return c + [100 * g["conf"][d[0]] / g["meias"] for d in destinos]


def ordenado(grupo, nome):
    return sorted(grupo.items(), key=lambda kv: (-kv[1]["cara"] / kv[1]["car"], -kv[1]["car"], nome(kv[0]), kv[0]))


esperado = {}
linhas_pec = []
for pos, (i, g) in enumerate(ordenado(grupos["pec"], nome_pec), 1):
    r = resumo(g)
    f95, f998 = funil(g["car"], Z95), funil(g["car"], Z998)
    fr = g["cara"] / g["car"]
    fora = "acima" if fr > f998[1] else "abaixo" if fr < f998[0] else None
    cons = None
    if fora == "acima":
        n1, k1, n2, k2 = metades[i]
        if n1 and n2 and k1 / n1 > funil(n1, Z95)[1] and k2 / n2 > funil(n2, Z95)[1]:
            cons = "sim"
    linhas_pec.append([nomes[i][0] if i in nomes else None, nome_pec(i)] + r[:3] + [pos] + r[3:] +
                      [100 * f95[1], 100 * f998[0], 100 * f998[1], fora, cons])
esperado["Pecuaristas"] = linhas_pec


def nome_prop(i):
    return props[i][0] if i in props else "(sem propriedade rural)"


esperado["Propriedades"] = []
for pos, (i, g) in enumerate(ordenado(grupos["prop"], nome_prop), 1):
    if i in props:
        n, m, u = props[i]
        local, pec = m + ("/" + u if u else ""), nome_pec(dono.get(i, 0))
    else:
        local, pec = None, None
    esperado["Propriedades"].append([nome_prop(i), local or None, pec, pos] + resumo(g))

esperado["Dias"] = []
for d in dias:
    g = grupos["dia"][d]
    lim = laney(g["car"])
    fr = g["cara"] / g["car"]
    fora = 1 if fr > lim[1] else -1 if fr < lim[0] else 0
    pesos = []
    if fora:
        for (dd, pec), (n, k) in sorted(pecdia.items(), key=lambda kv: kv[0]):
            if dd == d and (k - n * p0) * fora > 0:
                pesos.append((nome_pec(pec), n, k, k - n * p0))
        pesos.sort(key=lambda x: -x[3] * fora)
        pesos = pesos[:3]
    texto = "; ".join("%s (%d de %d carcaças; %s %s do esperado)" % (
        p, k, n, br(abs(e), 1), "acima" if e > 0 else "abaixo") for p, n, k, e in pesos)
    esperado["Dias"].append([D0 + dt.timedelta(days=d)] + resumo(g) + [
        100 * lim[0], 100 * lim[1], {1: "acima", -1: "abaixo", 0: None}[fora], texto or None])

esperado["Câmaras"] = []
for i, g in sorted(grupos["cam"].items(), key=lambda kv: (camaras[kv[0]][1], camaras[kv[0]][0])):
    esperado["Câmaras"].append([camaras[i][0], camaras[i][1]] + resumo(g))


def tip_texto(s, d):
    t = {"M": "Macho", "F": "Fêmea", "": "Sexo não informado"}.get(s, "Sexo %s" % s)
    return t + (", dentição %d" % d if d >= 0 else ", dentição não informada")


esperado["Tipificação"] = []
for (s, d), g in sorted(grupos["tip"].items()):
    esperado["Tipificação"].append([s or None, d if d >= 0 else None, tip_texto(s, d)] + resumo(g))

wb = openpyxl.load_workbook(xlsx, read_only=True)
diferencas, celulas = [], 0
for folha, linhas_esp in esperado.items():
    linhas_xlsx = [list(r) for r in wb[folha].iter_rows(values_only=True)][1:]
    if len(linhas_xlsx) != len(linhas_esp):
        diferencas.append("%s: %d linhas na planilha, %d recalculadas" % (folha, len(linhas_xlsx), len(linhas_esp)))
        continue
    for n, (a, b) in enumerate(zip(linhas_xlsx, linhas_esp), 2):
        a = a + [None] * (len(b) - len(a))
        if len(a) != len(b):
            diferencas.append("%s linha %d: %d colunas, %d recalculadas" % (folha, n, len(a), len(b)))
            continue
        for col, (x, y) in enumerate(zip(a, b), 1):
            celulas += 1
            if isinstance(y, dt.date):
                x = x.date() if isinstance(x, dt.datetime) else x
                ok = x == y
            elif isinstance(y, (int, float)) and not isinstance(y, bool):
                ok = isinstance(x, (int, float)) and abs(x - y) <= 1e-9 * max(1.0, abs(y))
            else:
                ok = (x if x != "" else None) == y
            if not ok:
                diferencas.append("%s linha %d coluna %d: planilha %r, recalculado %r" % (folha, n, col, x, y))
print("CARCACAS %d SEM_CAMARA %d P0 %.6f PHI %.6f TAU2 %.8f SIGMAZ %.6f" % (
    len(carcacas), sum(1 for c in carcacas.values() if not any(r[8] == 'C' for r in c["regs"])), p0, phi, tau2,
    sigma_z))
if diferencas:
    print("\n".join(diferencas[:40]))
    print("DIFERENCAS %d de %d celulas" % (len(diferencas), celulas))
else:
    print("OK %d" % celulas)
