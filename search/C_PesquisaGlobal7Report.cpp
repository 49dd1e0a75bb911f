// The multi-select search dialog: the mark column and its drawing, marking rows, the active
// filter, and returning the marked rows' values.
#include "C_PesquisaGlobal7Report.h"
#include "PesquisasGlobais.h"

#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/user_action.h"
#include "platform/ui/wait_cursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int ColunasGrade = 10; // grid columns for the statement; column 0 is the mark

// ASCII capitals only, as the dialog compares names.
QString Maiusculas(const QString& nome)
{
    // Example: "Sel" becomes "SEL" and "Ativo" becomes "ATIVO"; characters outside a to z are kept
    // as they are.
    QString n = nome;
    for (QChar& c : n)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return n;
}

// Draws the mark column's check box in the middle of its cell.
class MarcaCentrada : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Centring here also moves the default check indicator layout to the middle, which paint
        // relies on when it asks the style for the indicator's rectangle.
        option->displayAlignment = Qt::AlignCenter;
    }

public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : nullptr;
        // Cells with no check box, or a view with no widget to take a style from, are drawn the
        // ordinary way.
        if (!style || !(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Background and selection as usual, then the box centred.
        QStyleOptionViewItem fundo = opt;
        // The background pass is drawn without the box and the text, so the box is not drawn twice
        // and no text shows under it.
        fundo.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        fundo.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &fundo, painter, w);
        QStyleOptionViewItem caixa = opt;
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
        // The style gives only the indicator's size; it is placed in the middle of the cell.
        // Example: a 41 by 20 cell with a 13 by 13 indicator gets the box at x+14, y+3.
        caixa.rect = QRect(opt.rect.x() + (opt.rect.width() - r.width()) / 2,
                           opt.rect.y() + (opt.rect.height() - r.height()) / 2, r.width(), r.height());
        // The focus frame is dropped so the box itself never shows a focus outline, and On or Off
        // follows the cell's check state.
        caixa.state &= ~QStyle::State_HasFocus;
        caixa.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &caixa, painter, w);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // A click anywhere in the cell toggles the mark.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            // A release outside the cell's rectangle is left alone. Inside it, the mark flips
            // through the model's setData with CheckStateRole, and the model's answer is returned
            // as whether the event was handled.
            if (!option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                return false;
            const bool marcado = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return false; // the grid's double-click (mark and confirm) takes it
        return false;
    }
};

// The buttons take no focus, so clicking one leaves the keyboard focus where it was, and the icon
// comes from the parent's current style.
QToolButton* BotaoMarca(QWidget* parent, const char* name, const QString& dica, QStyle::StandardPixmap figura)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(dica);
    b->setIcon(parent->style()->standardIcon(figura));
    return b;
}

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* Owner, db::Connection* conexao)
    : TPesquisaBase(Owner, ConexaoPesquisa(conexao), 526, 380, 57)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));

    // The Ativos and Inativos boxes sit inside Panel1 and stay hidden until Open finds that the
    // statement has an active-state column.
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setGeometry(0, 35, 440, 22);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setGeometry(6, 2, 90, 18);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->setGeometry(100, 2, 90, 18);
    pnlAtivo->setVisible(false);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The selection colours are set for the inactive state too, so a selected row looks the same
    // whether or not the grid has the focus.
    QPalette pal = cxGrid1->palette();
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(pal);
    auto* modelo = new pesquisa::ModeloGrade(cdsMain);
    modelo->CorTexto = [this](int linha) -> QColor {
        // Model rows count from 0 and cdsMain rows from 1, hence linha + 1. A row whose
        // active-state value reads as anything other than "1" is drawn red, but only while the
        // active filter is shown.
        if (FAtivoVisivel && FCampoAtivo >= 0 && cdsMain.valueAt(linha + 1, FCampoAtivo).toText() != u"1")
            return QColor(Qt::red);
        return QColor(Qt::black);
    };
    SetGrade(cxGrid1, modelo);
    // Column 0 is the mark column in both modes, so only it gets the centred check box.
    cxGrid1->setItemDelegateForColumn(0, new MarcaCentrada(cxGrid1));
    setTabOrder(RadioIdentico, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, cxGrid1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    b_SelecionarTodos = BotaoMarca(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                   QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = BotaoMarca(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                  QStyle::SP_DialogResetButton);
    b_InverterSelecao = BotaoMarca(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                   QStyle::SP_BrowserReload);
    b_SelecionarTodos->setGeometry(2, 0, 28, 25);
    b_DesmarcarTodos->setGeometry(30, 0, 28, 25);
    b_InverterSelecao->setGeometry(58, 0, 28, 25);

    // Toggling either box runs a search at once, and does so also when FormShow changes their
    // state in code.
    connect(chkAtivos, &QCheckBox::toggled, this,
            [this] { ui::runUserAction(this, [this] { chkAtivosClick(chkAtivos); }); });
    connect(chkInativos, &QCheckBox::toggled, this,
            [this] { ui::runUserAction(this, [this] { chkInativosClick(chkInativos); }); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ui::runUserAction(this, [this] { cxGrid1DBTableView1DblClick(cxGrid1); }); });
    ui::connectAction(b_SelecionarTodos, &QToolButton::clicked, this,
                      [this](bool) { b_SelecionarTodosClick(b_SelecionarTodos); });
    ui::connectAction(b_DesmarcarTodos, &QToolButton::clicked, this,
                      [this](bool) { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    ui::connectAction(b_InverterSelecao, &QToolButton::clicked, this,
                      [this](bool) { b_InverterSelecaoClick(b_InverterSelecao); });

    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(-1);
    Dispoe();
    // FormCreate clears parametrosPesquisa, so a caller sets the parameters between construction
    // and Open.
    FormCreate(this);
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report()
{
    // Destroyed by its owner first: the shared reference must not outlive it.
    if (F_PesquisaGlobal7Report == this)
        F_PesquisaGlobal7Report = nullptr;
}

void TF_PesquisaGlobal7Report::FormCreate(QObject*) { LimparParametros(); }

// The parameters go back to a default-constructed value, so each call starts only from what its
// caller sets.
void TF_PesquisaGlobal7Report::LimparParametros() { parametrosPesquisa = TParametrosPesquisa(); }

void TF_PesquisaGlobal7Report::Dispoe()
{
    TPesquisaBase::Dispoe();
    if (!Grade() || !pnlMultiplasSelecao)
        return;
    const int topo = Panel1->isVisibleTo(this) ? Panel1->geometry().bottom() + 1 : 37;
    // The buttons panel is always placed on the bottom 25 pixels, but the grid stops above it only
    // while it is shown. Example: height 380 with Panel1 ending at 56 gives the grid y 57 and
    // height 298 with buttons, 323 without.
    const int base = pnlMultiplasSelecao->isVisibleTo(this) ? height() - 25 : height();
    pnlMultiplasSelecao->setGeometry(0, height() - 25, width(), 25);
    Grade()->setGeometry(0, topo, width(), base - topo);
}

void TF_PesquisaGlobal7Report::MontarConsulta()
{
    cdsMain.close();
    // The statement is rebuilt from parametrosPesquisa.Sql every time, aliased T, with the WHERE
    // and ORDER BY marker lines after it.
    query.setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                  QString::fromUtf16(pesquisa::MarcadorWhere), QString::fromUtf16(pesquisa::MarcadorOrderBy)});
    Reabre();
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    std::optional<QStringList> resultado;
    try {
        FMultipla = parametrosPesquisa.utilizaMultiplasSelecao;
        cdsMain.close();
        cdsMain.setIndexFieldNames(QString()); // a new statement: its own order until a title is clicked
        pnlMultiplasSelecao->setVisible(FMultipla);
        // Without a configured name, any occurrence of ATIVO in the upper-cased statement turns
        // the filter on, even one inside a longer word such as INATIVO, and the column is then
        // looked up as ATIVO.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() && parametrosPesquisa.Sql.toUpper().contains(u"ATIVO"))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        FAtivoVisivel = !parametrosPesquisa.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(FAtivoVisivel);

        // Marks remembered in an earlier call are dropped, so only this call's marks are returned.
        FMarcas.clear();
        MontarConsulta();
        LembraBuscaDaLista();
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        // The search columns: every field but the mark and the active state.
        ComboBox1->clear();
        FCampoAtivo = -1;
        FCampoMarca = -1;
        const QString ativo = Maiusculas(parametrosPesquisa.nomeCampoAtivo);
        // Names are compared in ASCII capitals. If several fields match, the last one wins; SEL is
        // looked for only in multi-select mode.
        for (int i = 0; i < cdsMain.fieldCount(); ++i) {
            const QString nome = Maiusculas(cdsMain.field(i).name());
            if (FAtivoVisivel && nome == ativo)
                FCampoAtivo = i;
            if (FMultipla && nome == u"SEL")
                FCampoMarca = i;
        }
        std::vector<int> campos;
        int entradas = 0; // the column list before the mark leaves it
        // In single mode a -1 entry comes first, so the fields start at grid column 1 and column 0
        // stays hidden. In multi-select mode the fields start at column 0, which is shown untitled
        // with the check box.
        if (!FMultipla)
            campos.push_back(-1); // the mark column, hidden
        for (int i = 0; i < cdsMain.fieldCount(); ++i) {
            if (i == FCampoAtivo)
                continue;
            ++entradas;
            // The grid takes at most ColunasGrade entries, the -1 included, while every field
            // still counts and reaches the search list. Example: single mode with 12 fields and no
            // active-state column gives -1 plus 9 fields in the grid, and entradas 12.
            if (int(campos.size()) < ColunasGrade)
                campos.push_back(i);
            if (i != FCampoMarca)
                ComboBox1->addItem(cdsMain.field(i).name());
        }
        Modelo()->Vincula(campos, FMultipla ? 0 : -1);
        cxGrid1->setColumnHidden(0, !FMultipla);
        for (int c = 1; c < int(campos.size()); ++c)
            cxGrid1->setColumnHidden(c, false);
        if (FMultipla)
            Modelo()->SetTitulo(0, QString());
        Dispoe();
        cxGrid1->horizontalHeader()->resizeSection(0, 41);
        AjustaColunas(1, entradas <= 3, 50);

        // Turns a from-1 number into a combo index. Out of range, or not convertible to a number,
        // it gives -1, which selects nothing. DefaultField therefore counts within ComboBox1,
        // which has no active-state or SEL entry; e.g. 2 gives index 1.
        const auto posicao = [](const db::Variant& v, int quantos) {
            try {
                const long long p = v.toInt64() - 1;
                return p >= 0 && p < quantos ? int(p) : -1;
            } catch (...) {
                return -1;
            }
        };
        ComboBox1->setCurrentIndex(posicao(parametrosPesquisa.DefaultField, ComboBox1->count()));
        ComboBox2->setCurrentIndex(posicao(parametrosPesquisa.DefaultOperator, ComboBox2->count()));

        setProperty("Tag", 1);
        // The first search is not run here; FormShow runs it once the window is up.
        const int modal = ui::execModal(*this);
        if (modal == QDialog::Accepted) {
            resultado = QStringList();
            if (FMultipla) {
                const int campo = ResultField + 1;
                // The marks of the rows now listed are taken in first, so FMarcas holds every
                // value marked so far.
                GuardaMarcas();
                // A list of exactly one row returns that row whether or not it is marked.
                // Otherwise only rows whose mark reads as 1 are returned.
                if (cdsMain.recordCount() == 1) {
                    cdsMain.first();
                    *resultado << cdsMain.field(campo).asString();
                } else {
                    for (int r = 1; r <= cdsMain.recordCount(); ++r) {
                        const db::Variant marca = FCampoMarca >= 0 ? cdsMain.valueAt(r, FCampoMarca) : db::Variant();
                        if (!marca.isEmptyOrNull() && marca.toInt64() == 1) {
                            cdsMain.moveTo(r);
                            *resultado << cdsMain.field(campo).asString();
                        }
                    }
                }
                // rows marked before a search left them out of the list
                for (const QString& v : std::as_const(FMarcas))
                    if (!resultado->contains(v))
                        *resultado << v;
            } else {
                *resultado << cdsMain.field(ResultField).asString();
            }
            // Parameters are cleared after an accepted call; done clears them after any other
            // result.
            LimparParametros();
        }
        cdsMain.close();
    } catch (...) {
        // A failure outside the window ends the call quietly; values collected before it stay.
        LimparParametros();
        cdsMain.close();
    }
    return resultado;
}

// Any result other than Accepted clears the parameters before the dialog closes, so a cancelled
// call leaves nothing for the next Open.
void TF_PesquisaGlobal7Report::done(int r)
{
    if (r != QDialog::Accepted)
        LimparParametros();
    TPesquisaBase::done(r);
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event)
{
    TPesquisaBase::showEvent(event);
    if (event->spontaneous())
        return;
    // The first search may close the window at once; it runs once the window is up.
    QTimer::singleShot(0, this, [this] {
        // The check skips the search if the window closed before the queued call ran.
        if (isVisible())
            ui::runUserAction(this, [this] { FormShow(this); });
    });
}

void TF_PesquisaGlobal7Report::FormShow(QObject*)
{
    vAtualizandoCheck = false;
    // setChecked emits toggled only when the state changes; such a change runs a search through
    // chkAtivosClick, with ConfirmaUnico suppressed. The explicit search below then runs with
    // vAtualizandoCheck false.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    if (property("Tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    B_LocalizaClick(B_Localiza);
}

bool TF_PesquisaGlobal7Report::FormCloseQuery(QObject*)
{
    // Closing is never refused; only the parameters are cleared when the result is not Accepted.
    if (result() != QDialog::Accepted)
        LimparParametros();
    return true;
}

void TF_PesquisaGlobal7Report::B_LocalizaClick(QObject*)
{
    // With the filter shown, at least one of the two boxes must be ticked before anything is
    // searched.
    if (FAtivoVisivel && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::information(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        return;
    }
    // The active-state column as the result names it; a statement without it fails there.
    const QString coluna = FCampoAtivo >= 0 && FCampoAtivo < cdsMain.fieldCount()
                               ? pesquisa::AspasDuplas(cdsMain.field(FCampoAtivo).name())
                               : pesquisa::AspasDuplas(Maiusculas(parametrosPesquisa.nomeCampoAtivo));
    // Marks are saved before cdsMain closes, since the rows they live in are about to be replaced.
    GuardaMarcas();
    cdsMain.close();
    query.setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                  QString::fromUtf16(pesquisa::MarcadorWhere), QString::fromUtf16(pesquisa::MarcadorOrderBy)});
    if (FAtivoVisivel) {
        QString linha;
        // Ativos alone adds "= 1", Inativos alone "= 0". With both ticked the line stays empty and
        // no active-state condition is added.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            linha = QStringLiteral(" AND ") + coluna + QStringLiteral(" = 1 ");
        else if (!chkAtivos->isChecked() && chkInativos->isChecked())
            linha = QStringLiteral(" AND ") + coluna + QStringLiteral(" = 0 ");
        AplicaCondicao(&linha);
    } else {
        AplicaCondicao();
    }
    // Remembered values get their marks back in the new rows. ConfirmaUnico is skipped when the
    // search came from a check box.
    RestauraMarcas();
    if (!vAtualizandoCheck)
        ConfirmaUnico();
}

void TF_PesquisaGlobal7Report::chkAtivosClick(QObject*)
{
    // The flag is put back even when the search throws; left true, it would keep suppressing
    // ConfirmaUnico in every later search.
    vAtualizandoCheck = true;
    try {
        B_LocalizaClick(B_Localiza);
    } catch (...) {
        vAtualizandoCheck = false;
        throw;
    }
    vAtualizandoCheck = false;
}

void TF_PesquisaGlobal7Report::chkInativosClick(QObject* Sender) { chkAtivosClick(Sender); }

void TF_PesquisaGlobal7Report::GuardaMarcas()
{
    // The marks live in the rows fetched: before a search fetches others, the value each row
    // returns is remembered marked or unmarked, in the order marked.
    if (!FMultipla || FCampoMarca < 0 || !cdsMain.active())
        return;
    // The result column is ResultField + 1 here, and nothing is saved if it does not exist. Only a
    // mark reading 1 counts as marked: null, empty and 0 are unmarked. A value unmarked now is
    // removed even if it was marked before an earlier search.
    const int campo = ResultField + 1;
    if (campo >= cdsMain.fieldCount())
        return;
    for (int r = 1; r <= cdsMain.recordCount(); ++r) {
        const db::Variant marca = cdsMain.valueAt(r, FCampoMarca);
        const QString valor = cdsMain.valueAt(r, campo).toText();
        const bool marcada = !marca.isEmptyOrNull() && marca.toInt64() == 1;
        if (marcada && !FMarcas.contains(valor))
            FMarcas << valor;
        else if (!marcada)
            FMarcas.removeAll(valor);
    }
}

void TF_PesquisaGlobal7Report::RestauraMarcas()
{
    if (!FMultipla || FCampoMarca < 0 || FMarcas.isEmpty() || !cdsMain.active())
        return;
    const int campo = ResultField + 1;
    if (campo >= cdsMain.fieldCount())
        return;
    // The current record is put back afterwards when there was one, so marking does not change
    // which row the grid stands on.
    const int atual = cdsMain.recNo();
    for (int r = 1; r <= cdsMain.recordCount(); ++r)
        if (FMarcas.contains(cdsMain.valueAt(r, campo).toText()))
            Modelo()->Marca(r, 1);
    if (atual > 0)
        cdsMain.moveTo(atual);
}

bool TF_PesquisaGlobal7Report::TemLinhas() const { return cdsMain.active() && !cdsMain.isEmpty(); }

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick(QObject*)
{
    if (!TemLinhas())
        return;
    // In multi-select mode the double-clicked row is marked before confirming, so it is in the
    // result even when nothing else was marked.
    if (FMultipla && cdsMain.recNo() > 0)
        Modelo()->Marca(cdsMain.recNo(), 1);
    B_OK->click();
}

void TF_PesquisaGlobal7Report::DBGrid3D1DblClick(QObject*) { B_OK->click(); }
void TF_PesquisaGlobal7Report::DBGrid1DblClick(QObject*) { B_OK->click(); }

void TF_PesquisaGlobal7Report::Marca(Marcacao m)
{
    if (!TemLinhas() || FCampoMarca < 0)
        return;
    const int atual = cdsMain.recNo();
    for (int r = 1; r <= cdsMain.recordCount(); ++r) {
        int valor = 1;
        if (m == Marcacao::Nenhum)
            valor = 0;
        else if (m == Marcacao::Inverte) {
            const db::Variant v = cdsMain.valueAt(r, FCampoMarca);
            valor = !v.isEmptyOrNull() && v.toInt64() == 0 ? 1 : 0;
        }
        Modelo()->Marca(r, valor);
    }
    if (atual > 0)
        cdsMain.moveTo(atual);
}

bool TF_PesquisaGlobal7Report::TeclaGrade(QKeyEvent* event)
{
    // Only a plain Space in multi-select mode, with rows and a mark column present, is taken;
    // every other key goes back to the grid as unhandled.
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || !FMultipla || !TemLinhas() ||
        FCampoMarca < 0)
        return false;
    const int r = cdsMain.recNo();
    // With no current row the key is still consumed but nothing changes. Otherwise a mark reading
    // 1 becomes 0, and anything else, null included, becomes 1.
    if (r < 1)
        return true;
    const db::Variant v = cdsMain.valueAt(r, FCampoMarca);
    Modelo()->Marca(r, !v.isEmptyOrNull() && v.toInt64() == 1 ? 0 : 1);
    return true;
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick(QObject*) { Marca(Marcacao::Todos); }
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick(QObject*) { Marca(Marcacao::Nenhum); }
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick(QObject*) { Marca(Marcacao::Inverte); }

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1TitleClick(int Column)
{
    const int campo = CampoDaColuna(Column);
    if (campo < 0 || !cdsMain.active())
        return;
    const QString nome = cdsMain.field(campo).name();
    // Names containing ";" cannot be given to the index and are not sorted.
    if (nome.contains(u';'))
        return; // the index names its fields separated by ";"
    ui::WaitCursor ampulheta;
    // The sort happens in the fetched rows through the index, without running the statement again;
    // Open resets it for each new statement.
    cdsMain.setIndexFieldNames(nome);
}
