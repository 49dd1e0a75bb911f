// The pH register window: its controls, reading the filter lists typed by the user, the search
// buttons, the run (IN-list, data sets, report) and the report's print-time handlers.
#include "U_RMapaRegistroPHV6.h"

#include "ChavesClausulaIn.h"
#include "RMapaRegistroPHV6Sql.h"

#include "data/RotinasServidor.h"
#include "data/U_Global_Library.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/report/production.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measurer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/user_action.h"
#include "platform/ui/wait_cursor.h"
#include "search/PesquisasGlobais.h"

#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

#include <stdexcept>

namespace {

// Holds the multi-select search installed through SetPesquisaMultipla. It is constructed empty on
// first use; while it is empty, Pesquisa falls back to the global search dialog.
TPesquisaMultipla& pesquisaInstalada()
{
    static TPesquisaMultipla p;
    return p;
}

// Blanks and control characters, as the original runtime's trimming removes them.
bool ehBranco(QChar c) { return c.unicode() <= 32; }

// Removes every character with a code of 32 or less from both ends and keeps the inside as
// written. For example "\t 12 7 \r" gives "12 7". An all-blank or empty text gives an empty
// string, because the second loop stops at a.
QString aparaBrancos(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && ehBranco(s[a]))
        ++a;
    while (b > a && ehBranco(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

// A label right-aligned so that it ends at x = right, on the line of a control at y.
QLabel* rotulo(QWidget* parent, const QString& texto, int right, int y)
{
    auto* l = new QLabel(texto, parent);
    l->adjustSize();
    // Subtracting the adjusted width makes the label end at x = right, whatever its text. For
    // example "Lote" ends at 129, just left of the memos placed at x = 133. The 3 pixels move the
    // text down to the text line of a 21-pixel control.
    l->move(right - l->width(), y + 3);
    return l;
}

QLabel* legendaTodas(QWidget* parent, const char* name, int x, int y)
{
    auto* l = new QLabel(QStringLiteral("<Todas>"), parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    l->setPalette(pal);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, 160, 16);
    return l;
}

// The hint names F3 only where the memo beside the button takes it.
QToolButton* botaoPesquisa(QWidget* parent, const char* name, int x, int y, int w, int h, bool comF3)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true); // flat
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(comF3 ? QStringLiteral("Pesquisar (F3)") : QStringLiteral("Pesquisar"));
    b->setGeometry(x, y, w, h);
    return b;
}

// Every filter memo gets the same 81 by 72 box. The search button is placed at x + 83 and the
// legend at x + 108 beside it.
TMemo* memo(QWidget* parent, const char* name, int x, int y)
{
    auto* m = new TMemo(parent);
    m->setObjectName(QLatin1String(name));
    m->setGeometry(x, y, 81, 72);
    return m;
}

} // namespace

// Swaps in a new search and hands back the one it replaced, so a caller can restore it afterwards.
// Installing an empty search brings back the global dialog.
TPesquisaMultipla SetPesquisaMultipla(TPesquisaMultipla pesquisa)
{
    TPesquisaMultipla anterior = std::move(pesquisaInstalada());
    pesquisaInstalada() = std::move(pesquisa);
    return anterior;
}

// A line counts as empty when nothing but blanks or control characters remain after trimming. Such
// lines are skipped by the searches and by the filters.
bool LinhaVazia(const QString& linha) { return aparaBrancos(linha).isEmpty(); }

// Accepts only leading spaces or tabs, an optional sign and then digits up to the very end. For
// example " -42" gives -42. "42 ", "+", "" and "1.5" throw, and so does a value too large for an
// int, because toInt then reports failure. The exception carries the line as typed.
int ConverteInteiro(const QString& linha)
{
    const auto erro = [&] {
        return std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido").arg(linha).toStdString());
    };
    qsizetype i = 0;
    while (i < linha.size() && (linha[i] == u' ' || linha[i] == u'\t'))
        ++i;
    const QString resto = linha.mid(i);
    qsizetype d = 0;
    if (d < resto.size() && (resto[d] == u'+' || resto[d] == u'-'))
        ++d;
    if (d == resto.size())
        throw erro();
    for (qsizetype k = d; k < resto.size(); ++k) {
        if (resto[k] < u'0' || resto[k] > u'9')
            throw erro();
    }
    bool ok = false;
    const int v = resto.toInt(&ok, 10);
    if (!ok)
        throw erro();
    return v;
}

// Splits a comma-separated text into items. A quoted item keeps commas and takes "" as one quote.
// For example: a, "b,""c" , d gives a / b,"c / d. "a b,c" gives a / c. ",x" gives an empty item
// then x. A blank text gives no items, and an unclosed quote takes the rest of the text.
QStringList SeparaItens(const QString& texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    auto pulaBrancos = [&] {
        while (i < n && ehBranco(texto[i]))
            ++i;
    };
    pulaBrancos();
    if (i >= n)
        return itens;
    while (true) {
        QString item;
        if (i < n && texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
            // Whatever follows the closing quote up to the next separator is dropped.
            while (i < n && texto[i] != u',')
                ++i;
        } else {
            while (i < n && texto[i] != u',' && !ehBranco(texto[i]))
                item += texto[i++];
            pulaBrancos();
            // A blank ends an unquoted item; text after it up to the comma starts nothing new.
            while (i < n && texto[i] != u',')
                ++i;
        }
        itens << item;
        if (i >= n)
            break;
        ++i; // the comma
        pulaBrancos();
        if (i >= n) {
            itens << QString(); // a comma at the very end gives a final empty item
            break;
        }
    }
    return itens;
}

// Members are initialised in declaration order, and each of these depends on the one before.
// Layout is built over Dados, ppRelatorio refers to the report inside Layout, and FConexao is the
// connection held by Dados.
TF_RMapaRegistroPHV6::TF_RMapaRegistroPHV6(QWidget* Owner, db::Connection* conexao)
    : TCF_Print_Form7(Owner),
      Dados(&ConexaoPrincipal(conexao)),
      Layout(Dados),
      ppRelatorio(Layout.ppRelatorio),
      FConexao(*Dados.connection())
{
    setObjectName(QStringLiteral("F_RMapaRegistroPHV6"));
    setWindowTitle(QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
    // A PDF of the register is proposed under the report's name, from the preview and from Imprime.
    ppRelatorio.page.fileName = windowTitle();
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPointSize(8);
    setFont(fonte);
    SetClientSize(560, 571);

    lblLinha = rotulo(this, QStringLiteral("Linha Produção"), 129, 84);
    DBLookupComboBoxLinha = new TDBLookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(133, 84, 353, 21);
    // The lookup stores ID_LINHA_PRODUCAO as its key value and shows DESCRICAO. FormShow and
    // ConsultarRelatorio read the key.
    DBLookupComboBoxLinha->SetListSource(&Dados.cds_LinhaProducao, QStringLiteral("ID_LINHA_PRODUCAO"),
                                         QStringLiteral("DESCRICAO"));

    lblDataAbate = rotulo(this, QStringLiteral("Data do Abate"), 129, 110);
    cxDateEditDataAbate = new TcxDateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(133, 110, 140, 21);

    lblDestino = new QLabel(QStringLiteral("Habilitação"), this);
    lblDestino->setObjectName(QStringLiteral("lblDestino"));
    lblDestino->move(76, 139);
    edtDestinos = memo(this, "edtDestinos", 133, 136);
    b_pesquisaDestino = botaoPesquisa(this, "b_pesquisaDestino", 216, 136, 23, 22, true);
    lblDestinos = legendaTodas(this, "lblDestinos", 241, 139);

    lblLote = rotulo(this, QStringLiteral("Lote"), 129, 214);
    lblLote->setObjectName(QStringLiteral("lblLote"));
    edtLote = memo(this, "edtLote", 133, 214);
    btnLote = botaoPesquisa(this, "btnLote", 216, 214, 23, 23, true);
    txtLote = legendaTodas(this, "txtLote", 241, 217);
    txtLote->setText(QStringLiteral("<Todos>")); // as leaving the list writes it: lots are masculine

    lblCamara = rotulo(this, QStringLiteral("Câmara"), 129, 292);
    lblCamara->setObjectName(QStringLiteral("lblCamara"));
    edtCamara = memo(this, "edtCamara", 133, 292);
    btnCamara = botaoPesquisa(this, "btnCamara", 216, 291, 23, 23, false);
    txtCamara = legendaTodas(this, "txtCamara", 241, 294);

    rgSituacao =
        new TRadioGroup(QStringLiteral("Situação"),
                        {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")}, 1, this);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    rgSituacao->setGeometry(133, 370, 204, 81);

    lblAssinatura = rotulo(this, QStringLiteral("Assinatura"), 129, 457);
    lblAssinatura->setObjectName(QStringLiteral("lblAssinatura"));
    rgAssinatura = new TRadioGroup(
        QString(), {QStringLiteral("Supervisor de Qualidade"), QStringLiteral("Responsável do Setor")}, 2, this);
    rgAssinatura->setObjectName(QStringLiteral("rgAssinatura"));
    rgAssinatura->setFlat(true);
    rgAssinatura->setStyleSheet(QStringLiteral("QGroupBox#rgAssinatura { border: none; }"));
    rgAssinatura->setGeometry(133, 457, 351, 24);
    // The first option, "Supervisor de Qualidade", is chosen from the start. The page footer
    // prints whichever option is chosen when the footer is printed.
    rgAssinatura->SetItemIndex(0);

    ckbImprimirAssinatura = new QCheckBox(QStringLiteral("Imprimir assinaturas apenas na última página"), this);
    ckbImprimirAssinatura->setObjectName(QStringLiteral("ckbImprimirAssinatura"));
    ckbImprimirAssinatura->setGeometry(143, 496, 378, 17);
    ckbImprimirData = new QCheckBox(QStringLiteral("Imprimir data de início e fim da coleta"), this);
    ckbImprimirData->setObjectName(QStringLiteral("ckbImprimirData"));
    ckbImprimirData->setGeometry(143, 519, 378, 17);
    ckbImprimirData->setChecked(true);

    // Tab order 1 to 9; the search buttons take no focus.
    QWidget* ordem[] = {DBLookupComboBoxLinha, cxDateEditDataAbate,   edtDestinos,    edtLote, edtCamara, rgSituacao,
                        rgAssinatura,          ckbImprimirAssinatura, ckbImprimirData};
    // Chains each control to the next, giving eight setTabOrder calls for the nine controls.
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);

    // Handlers of the window definition.
    DBLookupComboBoxLinha->OnCloseUp = [this] { DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha); };
    edtDestinos->OnExit = [this] { edtDestinosExit(edtDestinos); };
    edtLote->OnExit = [this] { edtLoteExit(edtLote); };
    edtCamara->OnExit = [this] { edtCamaraExit(edtCamara); };
    // Returning true tells the memo that F3 was consumed. Every other key is left to the memo.
    // edtCamara has no key handler, which matches its button hint without F3.
    edtDestinos->OnKeyDown = [this](QKeyEvent* e) { return edtDestinosKeyDown(edtDestinos, e->key()); };
    edtLote->OnKeyDown = [this](QKeyEvent* e) { return edtLoteKeyDown(edtLote, e->key()); };
    ui::connectAction(b_pesquisaDestino, &QToolButton::clicked, this,
                      [this](bool) { b_pesquisaDestinoClick(b_pesquisaDestino); });
    ui::connectAction(btnLote, &QToolButton::clicked, this, [this](bool) { btnLoteClick(btnLote); });
    ui::connectAction(btnCamara, &QToolButton::clicked, this, [this](bool) { btnCamaraClick(btnCamara); });
    // Visualiza and Imprime both run the report; the pressed button tells where it goes.
    B_Imprime->setOnClick([this](QObject* Sender) { B_VisualizaClick(Sender); });

    // Called last, after Layout has built its bands, because the handlers are stored on the
    // layout's band and element objects.
    BindHandlers();
}

TF_RMapaRegistroPHV6::~TF_RMapaRegistroPHV6()
{
    // Destroying the window hides its controls, and a control losing the focus or closing its
    // list would call back into a window that is already half gone.
    DBLookupComboBoxLinha->OnCloseUp = nullptr;
    for (TMemo* m : {edtDestinos, edtLote, edtCamara}) {
        m->OnExit = nullptr;
        m->OnKeyDown = nullptr;
    }
}

void TF_RMapaRegistroPHV6::BindHandlers()
{
    ppRelatorio.beforePrint = [this] { ppRelatorioBeforePrint(); };
    // After printing, the data sets stop keeping the rows read during the run.
    // ppRelatorioBeforePrint turns this back on for the next run.
    ppRelatorio.afterPrint = [this] { Dados.lembrarLidos(false); };
    ppRelatorio.endFirstPass = [this] { ppRelatorioEndFirstPass(); };
    Layout.ppHeaderBand1->beforePrint = [this](report::Band&) { ppHeaderBand1BeforePrint(); };
    Layout.ppFooterBand1->beforePrint = [this](report::Band&) { ppFooterBand1BeforePrint(); };
    Layout.ppGroupHeaderBand1->beforePrint = [this](report::Band&) { ppGroupHeaderBand1BeforePrint(); };
    Layout.ppDetailBand5->beforePrint = [this](report::Band&) { ppDetailBand5BeforePrint(); };
    Layout.ppSummaryBand5->beforePrint = [this](report::Band&) { ppSummaryBand5BeforePrint(); };
    Layout.ppSummaryBand2->beforePrint = [this](report::Band&) { ppSummaryBand2BeforePrint(); };
    Layout.ppDBText13->onPrint = [this](report::Element&) { ppDBText13Print(); };
    Layout.ppTitleBand5->beforePrint = [this](report::Band&) { ppTitleBand5BeforePrint(); };
    Layout.ppSummaryBand1->beforePrint = [this](report::Band&) { ppSummaryBand1BeforePrint(); };
}

// A snapshot taken for each data-set call. The three flags are the ones left by the last
// MontarFiltro calls, so they describe the memos as they were at the last run.
ph_register::Filtros TF_RMapaRegistroPHV6::Filtros() const
{
    ph_register::Filtros f;
    f.situacao = rgSituacao->ItemIndex();
    f.filtrarCamara = filtrarCamara;
    f.filtrarProcedencia = filtrarProcedencia;
    f.filtrarLote = filtrarLote;
    return f;
}

// --- window ------------------------------------------------------------------------------------

void TF_RMapaRegistroPHV6::showEvent(QShowEvent* event)
{
    TCF_Print_Form7::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Only a show asked for by the program resets the fields through FormShow.
    if (!event->spontaneous())
        ui::runUserAction(this, [this] { FormShow(this); });
}

void TF_RMapaRegistroPHV6::FormShow(QObject*)
{
    // Each programmatic show resets the slaughter date to today, selects the first production line
    // and sets Situação to index 2, "Todas".
    cxDateEditDataAbate->SetDate(db::dayCountFromDate(QDate::currentDate()));
    if (!Dados.cds_LinhaProducao.active())
        Dados.cds_LinhaProducao.open();
    DBLookupComboBoxLinha->Refresh();
    Dados.cds_LinhaProducao.first();
    // With no production line at all, the lookup gets key 0 instead of reading a field of an empty
    // data set.
    const double linha = Dados.cds_LinhaProducao.isEmpty()
                             ? 0.0
                             : Dados.cds_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    DBLookupComboBoxLinha->SetKeyValue(db::Variant::fromDouble(linha));
    rgSituacao->SetItemIndex(2);
    // Called directly because setting the key raises no close-up. This makes ImprimiDataEmissao
    // follow the line just selected.
    DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha);
}

void TF_RMapaRegistroPHV6::DBLookupComboBoxLinhaCloseUp(QObject*)
{
    const double empresa = Dados.cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    // The emission date prints only when the company's setting reads exactly 1. Any other value,
    // including none, hides it.
    ImprimiDataEmissao = Dados.dataEmissaoRelatorio(empresa) == 1.0;
}

void TF_RMapaRegistroPHV6::AtualizaLegenda(TMemo* memo, QLabel* legenda, const QString& vazio)
{
    // The placeholder shows only while the memo is blank. Any typed value clears it, so the legend
    // and the memo never both show a value.
    legenda->setText(LinhaVazia(memo->toPlainText()) ? vazio : QString());
}

void TF_RMapaRegistroPHV6::edtDestinosExit(QObject*)
{
    AtualizaLegenda(edtDestinos, lblDestinos, QStringLiteral("<Todas>"));
}
void TF_RMapaRegistroPHV6::edtLoteExit(QObject*) { AtualizaLegenda(edtLote, txtLote, QStringLiteral("<Todos>")); }
void TF_RMapaRegistroPHV6::edtCamaraExit(QObject*) { AtualizaLegenda(edtCamara, txtCamara, QStringLiteral("<Todas>")); }

bool TF_RMapaRegistroPHV6::edtDestinosKeyDown(QObject*, int Key)
{
    if (Key != Qt::Key_F3)
        return false;
    // Goes through click(), so the search runs as the button's connected action. edtLoteKeyDown
    // calls its handler directly instead.
    b_pesquisaDestino->click();
    return true;
}

bool TF_RMapaRegistroPHV6::edtLoteKeyDown(QObject*, int Key)
{
    if (Key != Qt::Key_F3)
        return false;
    btnLoteClick(btnLote);
    return true;
}

// Shared by the three searches. The memo's current values go into the IN-list table under the
// given key before the search runs, and the chosen values are appended afterwards.
void TF_RMapaRegistroPHV6::Pesquisa(TMemo* memo, int chave, bool numerico, const QString& sql)
{
    const TPesquisaMultipla pesquisa = pesquisaInstalada();
    // With no search installed and no global dialog, nothing has been written yet when this
    // throws.
    if (!pesquisa && !F_PesquisaGlobal7Report)
        throw std::runtime_error("A pesquisa não está disponível.");
    // The key is cleared first, so it holds only the memo's current non-blank lines. For a numeric
    // key, a line that is not an integer throws in ConverteInteiro before the search opens.
    DeleteClausulaIn(FConexao, chave);
    for (const QString& linha : memo->Lines()) {
        if (LinhaVazia(linha))
            continue;
        InsertClausulaIn(FConexao, chave,
                         numerico ? db::Variant::fromInt32(ConverteInteiro(linha)) : db::Variant::fromString(linha));
    }
    std::optional<QStringList> escolhidos;
    if (pesquisa) {
        escolhidos = pesquisa(sql);
    } else {
        TF_PesquisaGlobal7Report& dialogo = *F_PesquisaGlobal7Report;
        dialogo.parametrosPesquisa.Sql = sql;
        dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
        escolhidos = dialogo.Open();
    }
    // No value means the search was left without choosing. The memo and its legend then stay as
    // they were.
    if (!escolhidos)
        return;
    for (const QString& t : *escolhidos)
        memo->AddLine(t);
    memo->setFocus();
    // The exit handler is called directly so the placeholder follows the new lines even though the
    // memo keeps the focus.
    if (memo == edtDestinos)
        edtDestinosExit(memo);
    else if (memo == edtLote)
        edtLoteExit(memo);
    else
        edtCamaraExit(memo);
}

void TF_RMapaRegistroPHV6::b_pesquisaDestinoClick(QObject*)
{
    Pesquisa(edtDestinos, ph_register::kChaveDestinos, false, ph_register::sql::pesquisaDestino());
}

double TF_RMapaRegistroPHV6::DataAbateInformada(const QString& aviso)
{
    // Without a slaughter date nothing can be found: every command says so before it writes or
    // searches anything, as the lot search always did.
    const std::optional<double> data = cxDateEditDataAbate->DataConfirmada();
    // A missing date, or a day count of zero or below, warns and ends the command at ui::abort.
    // The dereference below is reached only with a positive date.
    if (!data || *data <= 0.0) {
        ui::warning(aviso, this);
        ui::abort();
    }
    return *data;
}

void TF_RMapaRegistroPHV6::btnLoteClick(QObject*)
{
    const double data =
        DataAbateInformada(QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "));
    // Both the company of the current production line row and the date as the date edit writes it
    // go into the statement as literals.
    const double empresa = Dados.cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    Pesquisa(edtLote, ph_register::kChaveLotes, true,
             ph_register::sql::pesquisaLote(empresa, TcxDateEdit::Texto(data)));
}

void TF_RMapaRegistroPHV6::btnCamaraClick(QObject*)
{
    const double data =
        DataAbateInformada(QStringLiteral("Atenção! Informe a Data do Abate antes de informar a Câmara. "));
    const double empresa = Dados.cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    // The chamber search writes under its own search key, not under the key that
    // MontarFiltroCamara fills for the run.
    Pesquisa(edtCamara, ph_register::kChavePesquisaCamaras, true,
             ph_register::sql::pesquisaCamara(empresa, TcxDateEdit::Texto(data)));
}

// --- run ---------------------------------------------------------------------------------------

void TF_RMapaRegistroPHV6::MontarFiltro(TMemo* memo, int chave, bool numerico, short& flag, QString& lista)
{
    DeleteClausulaIn(FConexao, chave);
    flag = 0;
    lista.clear();
    for (const QString& linha : memo->Lines()) {
        if (LinhaVazia(linha))
            continue;
        InsertClausulaIn(FConexao, chave,
                         numerico ? db::Variant::fromInt32(ConverteInteiro(linha)) : db::Variant::fromString(linha));
        flag = 1;
        if (!lista.trimmed().isEmpty())
            lista += QStringLiteral(", ");
        lista += linha;
    }
    if (lista.trimmed().isEmpty())
        lista = QStringLiteral("<Todas>");
}

void TF_RMapaRegistroPHV6::MontarFiltroCamara()
{
    MontarFiltro(edtCamara, ph_register::kChaveCamaras, true, filtrarCamara, listaCamaraFiltro);
}
void TF_RMapaRegistroPHV6::MontarFiltroLote()
{
    MontarFiltro(edtLote, ph_register::kChaveLotes, true, filtrarLote, listaLoteFiltro);
}
void TF_RMapaRegistroPHV6::MontarFiltroProcedencia()
{
    MontarFiltro(edtDestinos, ph_register::kChaveDestinos, false, filtrarProcedencia, listaProcedenciaFiltro);
}

void TF_RMapaRegistroPHV6::CarregarItens() { Dados.carregarItens(Filtros()); }

// Clears the printed-openings key before the run, so the group headers of this run list only the
// openings they print. The three filters are built before the report opens because its statements
// read their keys. A false result means no master row.
bool TF_RMapaRegistroPHV6::ConsultarRelatorio(std::optional<double> dataAbate)
{
    DeleteClausulaIn(FConexao, ph_register::kChaveAberturasImpressas);
    MontarFiltroCamara();
    MontarFiltroLote();
    MontarFiltroProcedencia();
    const double linha =
        DBLookupComboBoxLinha->KeyValue().isEmptyOrNull() ? 0.0 : DBLookupComboBoxLinha->KeyValue().toDouble();
    if (!Dados.abrirRelatorio(linha, dataAbate, Filtros()))
        return false;
    CarregarItens();
    return true;
}

void TF_RMapaRegistroPHV6::B_VisualizaClick(QObject* Sender)
{
    // The date is read once, before anything is written: a text that is no date ends the run here.
    const double dataAbate = DataAbateInformada(QStringLiteral("Atenção! Informe a Data do Abate. "));
    // Kept in an optional so the wait cursor can end before the preview. For printing it lasts
    // until the function returns, printing included.
    std::optional<ui::WaitCursor> ampulheta(std::in_place);
    if (!ConsultarRelatorio(dataAbate)) {
        ui::information(QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "), this);
        return;
    }
    // The PDF proposed when printing to a file tells one line and day from another.
    ppRelatorio.page.fileName = QStringLiteral("R10 - %1 - %2")
                                    .arg(DBLookupComboBoxLinha->currentText().trimmed(),
                                         db::dateFromDayCount(dataAbate).toString(u"yyyy-MM-dd"));
    // Both the preview and the printer get the file name set above, in the form "R10 - <line> -
    // <yyyy-MM-dd>".
    if (Sender == B_Imprime) {
        ImprimirRelatorio();
    } else {
        ampulheta.reset(); // the preview is a window to work in, not a wait
        Preview(Sender, &ppRelatorio);
    }
}

void TF_RMapaRegistroPHV6::ImprimirRelatorio()
{
    // A printer already set in FImpressora skips the dialog and prints with de and ate at 0. The
    // dialog's from and to pages are used only when the user chose a page range.
    QPrinter* impressora = FImpressora;
    int de = 0, ate = 0;
    if (!impressora) {
        QPrintDialog* dialogo = PrintDialog1(&ppRelatorio);
        dialogo->setMinMax(1, 9999);
        if (ui::execModal(*dialogo) != QDialog::Accepted)
            return;
        impressora = dialogo->printer();
        if (impressora->printRange() == QPrinter::PageRange) {
            de = impressora->fromPage();
            ate = impressora->toPage();
        }
    }
    // Each page goes to the printer as soon as it is made; the pages are kept only when asked.
    struct Saida : report::PageSink {
        report::PrintSink impressao;
        std::optional<report::DocumentSink> copia;
        Saida(QPrinter& p, int de, int ate) : impressao(p, de, ate) { }
        void begin(const report::Document& cabecalho, int paginas) override
        {
            impressao.begin(cabecalho, paginas);
            if (copia)
                copia->begin(cabecalho, paginas);
        }
        void page(const report::Page& pagina) override
        {
            impressao.page(pagina);
            if (copia)
                copia->page(pagina);
        }
        void end() override { impressao.end(); }
    } saida(*impressora, de, ate);
    if (FGuardarPaginas)
        saida.copia.emplace();
    // Cleared before the production runs, so a run that throws leaves no document or page count
    // from an earlier run.
    FUltimoDocumento.reset();
    FUltimaContagemPaginas = 0;
    report::QtTextMeasurer medidor;
    report::Production producao(ppRelatorio, medidor);
    // The production drives the sink page by page and returns the page count. The copy, when asked
    // for, becomes the last document only after the run returns.
    FUltimaContagemPaginas = producao.run(saida);
    if (saida.copia)
        FUltimoDocumento = saida.copia->document;
}

// --- print-time handlers ---------------------------------------------------------------------

void TF_RMapaRegistroPHV6::ppRelatorioBeforePrint()
{
    // The logo is fetched once in the life of the window; a missing or unreadable one leaves
    // the picture empty and is not reported.
    report::Image* logo = Layout.ppImage1;
    // The tag is set before the fetch, so a failed or empty fetch is not tried again while the
    // window lives.
    if (logo->visible && logo->tag == 0) {
        logo->tag = 1;
        try {
            if (std::optional<QImage> bitmap = GetLogotipoEmpresa(FConexao))
                logo->picture = *bitmap;
        } catch (...) {
        }
    }
    // The captions are the lists built by MontarFiltro in ConsultarRelatorio, for example "12, 15"
    // or "<Todas>".
    Layout.ppLblCamara->caption = listaCamaraFiltro;
    Layout.ppLblLote->caption = listaLoteFiltro;
    Layout.ppLblProcedencia->caption = listaProcedenciaFiltro;
    Dados.criarLegendaGeral();
    Dados.lembrarLidos(true); // read afresh, then kept for the production's second pass
    // Runs at the start of every production, so the per-run caches start empty. These are the
    // opening whose lots are open, the openings already written under the printed key, the
    // legend-keys flag and the open summary.
    FSecondPass = false;
    FChavesLegendaPreenchidas = false;
    FAberturaLotes.reset();
    FAberturasChave8.clear();
    FResumoAberto = false;
    // Printing the signatures only on the last page needs the page count, which a single pass does
    // not know. The region starts hidden and the footer handler decides page by page.
    if (ckbImprimirAssinatura->isChecked()) {
        Layout.ppRegion1->visible = false;
        ppRelatorio.passes = 2;
    } else {
        Layout.ppRegion1->visible = true;
        ppRelatorio.passes = 1;
    }
}

// From here on, pageCount() holds the total found by the first pass.
void TF_RMapaRegistroPHV6::ppRelatorioEndFirstPass() { FSecondPass = true; }

void TF_RMapaRegistroPHV6::ppHeaderBand1BeforePrint()
{
    Layout.ppSystemVariable1->visible = ImprimiDataEmissao;
    Layout.ppLabel7->visible = ImprimiDataEmissao;
}

// The signature caption is the chosen option's text. With no option chosen, index -1 gives an
// empty caption.
void TF_RMapaRegistroPHV6::ppFooterBand1BeforePrint()
{
    const int item = rgAssinatura->ItemIndex();
    Layout.ppTxtAssinatura->caption = item >= 0 ? rgAssinatura->Items().at(item) : QString();
    // In the first pass FSecondPass is false, so the region stays hidden. In the second pass it
    // shows only on the page whose number equals the count.
    if (ckbImprimirAssinatura->isChecked())
        Layout.ppRegion1->visible = FSecondPass && ppRelatorio.absolutePageNo() == ppRelatorio.pageCount();
}

void TF_RMapaRegistroPHV6::ppGroupHeaderBand1BeforePrint()
{
    // The header repeats on every page of a chamber opening; its lots and its key-8 row are the
    // same each time, so they are read and written once per opening in a run.
    const double abertura = Dados.cds_Relatorio.fieldByName(QStringLiteral("id_historico_abertura_camara")).asFloat();
    // Lots are reopened when their set is closed, when nothing was opened yet, or when the group
    // moved to another opening. The mark is cleared first, so a failing open is tried again at the
    // next header.
    if (!Dados.cds_lotes.active() || !FAberturaLotes || *FAberturaLotes != abertura) {
        FAberturaLotes.reset();
        Dados.abrirLotes(Filtros());
        FAberturaLotes = abertura;
    }
    // The set is emptied only in ppRelatorioBeforePrint. A second pass therefore writes no opening
    // twice.
    if (!FAberturasChave8.contains(abertura)) {
        InsertClausulaIn(FConexao, ph_register::kChaveAberturasImpressas, db::Variant::fromDouble(abertura));
        FAberturasChave8.insert(abertura);
    }
    const bool coleta = ckbImprimirData->isChecked();
    for (report::Element* e : Layout.LinhasColeta())
        e->visible = coleta;
    // The taller height leaves room for the six collection rows. The shorter one holds the header
    // without them.
    Layout.ppGroupHeaderBand1->height = coleta ? 21.70 : 13.23;
}

void TF_RMapaRegistroPHV6::ppDetailBand5BeforePrint()
{
    // A half with any non-blank reason text gets a red status cell with white text. Every other
    // half gets a white cell with black text.
    const bool comMotivo = !LinhaVazia(Dados.cds_RelatorioItem.fieldByName(QStringLiteral("ANOMALIAS")).asString());
    Layout.ppShape18->brushColor = comMotivo ? QColor(255, 0, 0) : QColor(Qt::white);
    Layout.ppDBText24->color = comMotivo ? QColor(Qt::white) : QColor(Qt::black);
}

// Each chamber's totals are reopened with the run's filters when its summary prints.
void TF_RMapaRegistroPHV6::ppSummaryBand5BeforePrint() { Dados.abrirTotal(Filtros()); }

void TF_RMapaRegistroPHV6::ppSummaryBand2BeforePrint()
{
    PreencherChavesLegenda();
    // The chamber legend is opened after the legend keys are written.
    Dados.abrirLegenda();
}

void TF_RMapaRegistroPHV6::PreencherChavesLegenda()
{
    // The anomalies statement covers the whole run with the run's filters, so every chamber
    // totals block would write the same rows again: they are written once per run.
    if (FChavesLegendaPreenchidas)
        return;
    DeleteClausulaIn(FConexao, ph_register::kChaveLegendaDestinos);
    DeleteClausulaIn(FConexao, ph_register::kChaveMotivos);
    const double linha =
        DBLookupComboBoxLinha->KeyValue().isEmptyOrNull() ? 0.0 : DBLookupComboBoxLinha->KeyValue().toDouble();
    Dados.abrirAnomalias(linha, cxDateEditDataAbate->Date(), Filtros());
    // Key 5 is read for membership only: each destination once. Key 6 is summed per reason:
    // each reason once with the number of its occurrences. Both in order of first occurrence.
    std::vector<LinhaChave> linhas;
    QHash<QString, size_t> destinos, motivos;
    db::Query& q = Dados.Q_Anomalias;
    // closed also when reading a row fails: an open cursor would hold the session's read
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{q};
    // Destinations and reasons are kept in separate maps, so a reason spelled like a destination
    // still gets its own row. For example rows (A, "x,y"), (A, "x") and (B, no reasons) give A, x
    // with 2, y with 1, and B.
    for (; !q.eof(); q.next()) {
        const QString sigla = q.fieldByName(QStringLiteral("SIGLA")).asString();
        if (!destinos.contains(sigla)) {
            destinos.insert(sigla, linhas.size());
            linhas.push_back({ph_register::kChaveLegendaDestinos, sigla, 1});
        }
        const db::Field& anomalias = q.fieldByName(QStringLiteral("ANOMALIAS"));
        if (anomalias.isNull())
            continue;
        for (const QString& item : SeparaItens(anomalias.asString())) {
            auto it = motivos.constFind(item);
            if (it != motivos.constEnd()) {
                linhas[*it].numero += 1;
            } else {
                motivos.insert(item, linhas.size());
                linhas.push_back({ph_register::kChaveMotivos, item, 1});
            }
        }
    }
    q.close();
    InserirTextoQuantidade(linhas);
    // The flag is set only after the rows were written. After a failure, the next chamber's legend
    // tries again.
    FChavesLegendaPreenchidas = true;
}

// Writes each key row with the parameters CHAVE, HABILITACAO and QTDE. The count is sent as a
// double.
void TF_RMapaRegistroPHV6::InserirTextoQuantidade(const std::vector<LinhaChave>& linhas)
{
    const QString sql = ph_register::sql::inserirTextoQuantidade().join(u'\n');
    const std::vector<QString> nomes = {QStringLiteral("CHAVE"), QStringLiteral("HABILITACAO"), QStringLiteral("QTDE")};
    auto valores = [](const LinhaChave& l) {
        return std::vector<db::Variant>{db::Variant::fromInt32(l.chave), db::Variant::fromString(l.caracter),
                                        db::Variant::fromDouble(l.numero)};
    };
    std::vector<std::vector<db::Variant>> todas, chave5;
    for (const LinhaChave& l : linhas) {
        todas.push_back(valores(l));
        if (l.chave != ph_register::kChaveMotivos)
            chave5.push_back(valores(l));
    }
    // All rows in one statement. When it fails, the keys are written again so that a reason
    // that cannot be recorded does not stop the others; any other failure ends the run.
    try {
        FConexao.runMany(sql, nomes, todas);
        return;
    } catch (const db::DatabaseError& e) {
        if (e.kind() == db::DatabaseError::Kind::ConnectionLost)
            throw;
    }
    // Both keys are cleared again before the rewrite, so rows of the failed batch cannot stay
    // twice. The destinations go in one batch, and a failure there ends the run. Each reason is
    // then written alone.
    DeleteClausulaIn(FConexao, ph_register::kChaveLegendaDestinos);
    DeleteClausulaIn(FConexao, ph_register::kChaveMotivos);
    if (!chave5.empty())
        FConexao.runMany(sql, nomes, chave5);
    for (const LinhaChave& l : linhas) {
        if (l.chave != ph_register::kChaveMotivos)
            continue;
        try {
            FConexao.runMany(sql, nomes, {valores(l)});
        } catch (const db::DatabaseError& e) {
            if (e.kind() == db::DatabaseError::Kind::ConnectionLost)
                throw;
        }
    }
}

void TF_RMapaRegistroPHV6::ppDBText13Print()
{
    db::ClientDataSet& legenda = Dados.CDS_Legenda;
    // The comparison is exact. Any DESCRICAO_PH other than "pH Aceito Maturacao", an empty one
    // included, gives " sem Maturação".
    const QString maturacao = legenda.fieldByName(QStringLiteral("DESCRICAO_PH")).asString() == u"pH Aceito Maturacao"
                                  ? QStringLiteral(" com Maturação")
                                  : QStringLiteral(" sem Maturação");
    const QString texto = legenda.fieldByName(QStringLiteral("DESCRICAO")).asString() + maturacao;
    db::ClientDataSet& geral = Dados.CDS_LegendaGeral;
    // Each text enters the general legend once, with the PH of the first chamber legend row that
    // produced it. Later chambers with the same text add nothing.
    if (!geral.locate(QStringLiteral("descricao"), db::Variant::fromString(texto))) {
        geral.append();
        geral.fieldByName(QStringLiteral("descricao")).setAsString(texto);
        geral.fieldByName(QStringLiteral("ph")).setValue(legenda.fieldByName(QStringLiteral("PH")).value());
        geral.post();
    }
}

void TF_RMapaRegistroPHV6::ppTitleBand5BeforePrint()
{
    // Sorting by descricao and moving to the first row makes the general legend print in text
    // order from its first entry.
    Dados.CDS_LegendaGeral.setIndexFieldNames(QStringLiteral("descricao"));
    Dados.CDS_LegendaGeral.first();
}

void TF_RMapaRegistroPHV6::ppSummaryBand1BeforePrint()
{
    // In a run that prints the summary twice (the counting pass and the output pass), keys 6
    // and 8 are the same the second time unless an opening was added: the grand totals and the
    // reasons read then are the ones already open.
    if (!FResumoAberto || FResumoAberturas != FAberturasChave8.size() || !Dados.CDS_TotalGeral.active() ||
        !Dados.cdsLegendaAnomalias.active()) {
        // The flag drops before reopening, so a failing open forces a new open on the next
        // summary. The count of openings is recorded to detect openings added since.
        FResumoAberto = false;
        Dados.abrirTotalGeral(Filtros());
        Dados.abrirLegendaAnomalias();
        FResumoAberto = true;
        FResumoAberturas = FAberturasChave8.size();
    }
    // The reasons table is hidden when no reason was recorded for the run.
    Layout.ppSubReport5->visible = !Dados.cdsLegendaAnomalias.isEmpty();
}
