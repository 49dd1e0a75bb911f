// The search dialogs' shared base: the search bar's condition written into the query text, the
// grid model over the client data set, and the window with its tool strip and menus.
#include "PesquisaBase.h"

#include "data/U_Global_Library.h"
#include "platform/db/db_error.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/user_action.h"
#include "platform/ui/wait_cursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace pesquisa {

// The operators offered in ComboBox2: the first three become LIKE patterns in Predicado, and the
// six symbols are the comparisons it accepts as written.
QStringList Operadores()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// Trims from both ends every character whose code is 32 or below, which covers control characters
// as well as the space. For example "\t ab \n" gives "ab", and a blank or empty text gives an
// empty string.
QString Apara(const QString& texto)
{
    qsizetype a = 0, b = texto.size();
    while (a < b && texto[a].unicode() <= 32)
        ++a;
    while (b > a && texto[b - 1].unicode() <= 32)
        --b;
    return texto.mid(a, b - a);
}

// Quotes a column name as an SQL identifier and doubles any double quote inside it, so a"b becomes
// "a""b".
QString AspasDuplas(const QString& nome)
{
    QString n = nome;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// The value is trimmed, then its single quotes are doubled so that it stays inside one literal.
// For example, Contendo with " O'Neil " gives LIKE '%O''Neil%' followed by a space. Every result
// ends in a space.
QString Predicado(const QString& operador, const QString& valor)
{
    QString v = Apara(valor);
    v.replace(u'\'', QStringLiteral("''"));
    if (operador == u"Contendo")
        return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == u"Iniciado")
        return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == u"Finalizado")
        return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    // The operator comes from the dialog's own list; anything else is no comparison at all and
    // must not reach the statement as written.
    static const QStringList comparacoes = {
        QString(),           QStringLiteral("="),  QStringLiteral("<"), QStringLiteral("<="),
        QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    // Any operator outside the list throws a usage error before any text is returned, so nothing
    // reaches the statement.
    if (!comparacoes.contains(operador))
        throw db::DatabaseError(QStringLiteral("Operador de pesquisa inválido."), db::DatabaseError::Kind::Usage);
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

// Builds the whole condition line. For example, Maiusculas, column NOME, operator Iniciado and
// value "silva" give WHERE Upper("NOME") LIKE 'SILVA%'.
QString LinhaCondicao(Caixa caixa, const QString& coluna, const QString& operador, const QString& valor)
{
    // The typed value changes case letter by letter as the database's Upper and Lower change the
    // column, accented letters included: "gonçalves" in capitals finds "GONÇALVES".
    QString v = valor;
    QString expressao = AspasDuplas(coluna);
    // With Identico, neither the column nor the value changes, so the comparison is made on the
    // text exactly as stored and as typed.
    switch (caixa) {
    case Caixa::Maiusculas:
        v = v.toUpper();
        expressao = QStringLiteral("Upper(") + expressao + u')';
        break;
    case Caixa::Minusculas:
        v = v.toLower();
        expressao = QStringLiteral("Lower(") + expressao + u')';
        break;
    case Caixa::Identico:
        break;
    }
    return QStringLiteral("WHERE ") + expressao + u' ' + Predicado(operador, v);
}

// Returns the index of the last line whose trimmed text equals the marker. Only when no line
// matches exactly does it take the last line that contains the marker. It returns -1 when neither
// exists. Searching from the end makes the last marker win when the text holds several.
int UltimaLinhaMarcador(const QStringList& linhas, QStringView marcador)
{
    // A typed value may hold the marker's text inside its literal; the dialog's own marker lines
    // hold nothing else.
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        if (Apara(linhas[i]) == marcador)
            return int(i);
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return int(i);
    return -1;
}

// --- grid model ----------------------------------------------------------------------------------

ModeloGrade::ModeloGrade(db::ClientDataSet& dados, QObject* parent) : QAbstractTableModel(parent), FDados(dados)
{
    // The model counts its rows again whenever the data set opens, closes or changes. The handle
    // is kept so that the destructor can detach the listener.
    FOuvinte = FDados.addListener([this](db::DataSet&, db::DataSetEvent e) {
        if (e == db::DataSetEvent::Opened || e == db::DataSetEvent::Closed || e == db::DataSetEvent::Changed)
            Recarrega();
    });
}

// Detaching the listener keeps the data set from calling into a model that has been destroyed.
ModeloGrade::~ModeloGrade() { FDados.removeListener(FOuvinte); }

// When the data set is closed, n is 0. Only the difference in rows is inserted or removed. For
// example, going from 10 rows to 4 removes rows 4 to 9.
void ModeloGrade::Recarrega()
{
    // Rows come and go without a reset, so the grid keeps its column widths.
    const int n = FDados.active() ? FDados.recordCount() : 0;
    if (n < FLinhas) {
        beginRemoveRows({}, n, FLinhas - 1);
        FLinhas = n;
        endRemoveRows();
    } else if (n > FLinhas) {
        beginInsertRows({}, FLinhas, n - 1);
        FLinhas = n;
        endInsertRows();
    }
    // Values may have changed in rows that stayed, so every cell is reported as changed. This is
    // skipped when there are no rows or no columns, because the index pair would be invalid.
    if (n > 0 && !FCampos.empty())
        emit dataChanged(index(0, 0), index(n - 1, int(FCampos.size()) - 1));
}

// campos maps each grid column to a field index of the data set. An entry outside the field range
// gets an empty title, and a negative entry shows nothing. colunaMarca is a grid column, not a
// field index. A full reset is used here because the column count changes.
void ModeloGrade::Vincula(std::vector<int> campos, int colunaMarca)
{
    beginResetModel();
    FCampos = std::move(campos);
    FTitulos.assign(FCampos.size(), QString());
    for (size_t i = 0; i < FCampos.size(); ++i)
        if (FCampos[i] >= 0 && FCampos[i] < FDados.fieldCount())
            FTitulos[i] = FDados.field(FCampos[i]).name();
    FColunaMarca = colunaMarca;
    FLinhas = FDados.active() ? FDados.recordCount() : 0;
    endResetModel();
}

// A column outside the title list is ignored.
void ModeloGrade::SetTitulo(int coluna, const QString& titulo)
{
    if (coluna < 0 || size_t(coluna) >= FTitulos.size())
        return;
    FTitulos[size_t(coluna)] = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

int ModeloGrade::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FLinhas; }

int ModeloGrade::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FCampos.size()); }

// Grid row r reads record r + 1, since record numbers start at 1. The mark column answers only the
// check state: it is checked only when the value is exactly 1. Null, empty and any other value,
// such as 2, show unchecked.
QVariant ModeloGrade::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FLinhas || size_t(index.column()) >= FCampos.size())
        return {};
    const int campo = FCampos[size_t(index.column())];
    if (campo < 0)
        return {};
    try {
        const db::Variant valor = FDados.valueAt(index.row() + 1, campo);
        if (index.column() == FColunaMarca) {
            if (role == Qt::CheckStateRole)
                return valor.isEmptyOrNull() || valor.toInt64() != 1 ? Qt::Unchecked : Qt::Checked;
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            return valor.toText();
        case Qt::ForegroundRole:
            // The optional colour callback is asked per row and applies to every column except the
            // mark.
            if (CorTexto)
                return CorTexto(index.row());
            return {};
        default:
            return {};
        }
    } catch (...) {
        // Painting never throws: a value that cannot be shown shows nothing.
        return {};
    }
}

// Only a check on the mark column is accepted. ok is set only after Marca returns, so false comes
// back when the action is cut short.
bool ModeloGrade::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != FColunaMarca || role != Qt::CheckStateRole)
        return false;
    bool ok = false;
    ui::runUserAction(nullptr, [&] {
        // Checked stores 1 and anything else stores 0, which matches the rule in data that only 1
        // shows checked.
        Marca(index.row() + 1, value.toInt() == Qt::Checked ? 1 : 0);
        ok = true;
    });
    return ok;
}

// Writes the mark through the data set's edit and post on the given record, then returns to the
// record that was current, so marking a row never moves the current row. A record number outside 1
// to recordCount, or a model with no mark field, does nothing.
void ModeloGrade::Marca(int recNo, int valor)
{
    const int campo = FColunaMarca >= 0 ? FCampos[size_t(FColunaMarca)] : -1;
    if (campo < 0 || recNo < 1 || recNo > FDados.recordCount())
        return;
    const int atual = FDados.recNo();
    if (atual != recNo)
        FDados.moveTo(recNo);
    FDados.edit();
    FDados.field(campo).setAsInteger(valor);
    FDados.post();
    // With no current record before the mark, there is nothing to return to, and the data set
    // stays on the marked record.
    if (atual != recNo && atual > 0)
        FDados.moveTo(atual);
}

// Column titles are centred. The vertical header and columns out of range fall back to the base
// class.
QVariant ModeloGrade::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= FTitulos.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FTitulos[size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// No cell is editable. The mark column is user-checkable, so a click toggles it through setData
// even though the grid's edit triggers are off.
Qt::ItemFlags ModeloGrade::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == FColunaMarca)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace pesquisa

// --- window --------------------------------------------------------------------------------------

namespace {

// A tool-strip button with a standard style icon beside bold navy text.
ui::SpeedButton* BotaoFerramenta(QWidget* parent, const char* name, const QString& texto, QStyle::StandardPixmap figura)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(texto);
    b->setIcon(parent->style()->standardIcon(figura));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setCaptionColor(QColor(0, 0, 128)); // navy
    return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& texto)
{
    auto* r = new QRadioButton(texto, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

db::Connection& ConexaoPesquisa(db::Connection* conexao) { return ConexaoPrincipal(conexao); }

// The member order sets up the chain query, dspMain, cdsMain and DataSource1; cdsMain fetches its
// rows through dspMain once the provider is set. Dispoe is virtual, but during construction the
// call below runs this class's version, not an override.
TPesquisaBase::TPesquisaBase(QWidget* Owner, db::Connection& conexao, int largura, int altura, int alturaBarra)
    : TDialogo7(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      query(&conexao, QStringLiteral("query")),
      dspMain(&query, QStringLiteral("dspMain")),
      cdsMain(QStringLiteral("cdsMain")),
      DataSource1(&cdsMain, QStringLiteral("DataSource1")),
      FConexao(conexao),
      FAlturaBarra(alturaBarra)
{
    cdsMain.setProvider(&dspMain);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // MS Sans Serif where it exists; else a font of Arial's metrics, so the bar's fixed widths hold.
    QFont fonte;
    fonte.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    fonte.setPixelSize(11);
    setFont(fonte);
    // The size is fixed, so the layout in Dispoe only has to follow the width given here.
    setFixedSize(largura, altura);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    // Tool strip.
    Panel_ToolBar = ui::whitePanel(this, "Panel_ToolBar");
    Panel_TopToolBar = ui::whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar2 = new ui::ToolBar(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    QPalette branco = ToolBar2->palette();
    branco.setColor(QPalette::Window, Qt::white);
    ToolBar2->setPalette(branco);
    ToolBar2->setAutoFillBackground(true);
    B_OK = BotaoFerramenta(ToolBar2, "B_OK", QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    B_Cancela = BotaoFerramenta(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    B_Localiza =
        BotaoFerramenta(ToolBar2, "B_Localiza", QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Stays disabled until the search box holds text, as Word_SearchChange decides.
    B_Localiza->setEnabled(false);
    B_Tabela = BotaoFerramenta(ToolBar2, "B_Tabela", QStringLiteral("&Tabela"), QStyle::SP_FileDialogDetailedView);
    B_Tabela->setVisible(false);
    ToolBar2->addSeparator(4);
    ToolBar2->addItem(B_OK, 56, 26);
    ToolBar2->addItem(B_Cancela, 80, 26);
    ToolButton2 = ToolBar2->addSeparator(8, true);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    Panel2 = ToolBar2->addSeparator(4);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    ToolBar2->addItem(B_Localiza, 86, 26);
    ToolBar2->addItem(B_Tabela, 70, 26);
    B_Tabela->setVisible(false);
    Bevel_Panel = new ui::BevelLine(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    // Search bar.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The bar uses fixed pixel positions, and Dispoe places the case options from the right edge
    // of Word_Search.
    ComboBox1->setGeometry(2, 8, 145, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(149, 8, 81, 21);
    ComboBox2->addItems(pesquisa::Operadores());
    // No operator is chosen at first.
    ComboBox2->setCurrentIndex(-1);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(232, 8, 196, 21);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    RadioMaiuscula = Radio(Panel1, "RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMinuscula = Radio(Panel1, "RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioIdentico = Radio(Panel1, "RadioIdentico", QStringLiteral("&Idêntico"));
    // Searches start in capitals.
    RadioMaiuscula->setChecked(true);
    QFont tahoma;
    tahoma.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    tahoma.setPixelSize(9); // 7 points
    tahoma.setBold(true);
    RadioMaiuscula->setFont(tahoma);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);

    // Context menus; their shortcuts are the dialog's keyboard commands (PreviewKey).
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    for (QAction* a : {Pesquisar1, OK1, Cancela1, Localizar1})
        a->setShortcutContext(Qt::WidgetShortcut); // taken by PreviewKey, never by Qt's shortcut map

    // Handlers.
    B_OK->setOnClick([this](QObject* s) { B_OKClick(s); });
    B_Cancela->setOnClick([this](QObject* s) { B_CancelaClick(s); });
    B_Localiza->setOnClick([this](QObject* s) { B_LocalizaClick(s); });
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { ui::runUserAction(this, [this] { Pesquisar1Click(Pesquisar1); }); });
    connect(OK1, &QAction::triggered, this, [this] { ui::runUserAction(this, [this] { OK1Click(OK1); }); });
    connect(Cancela1, &QAction::triggered, this,
            [this] { ui::runUserAction(this, [this] { Cancela1Click(Cancela1); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { ui::runUserAction(this, [this] { Localizar1Click(Localizar1); }); });
    // Each edit of the text turns B_Localiza on or off.
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
    Word_Search->installEventFilter(this);
    // KeyPreview hands PreviewKey each key before the focused control sees it.
    new ui::KeyPreview(this, [this](QWidget* alvo, QKeyEvent* e) { return PreviewKey(alvo, e); });

    Dispoe();
}

TPesquisaBase::~TPesquisaBase()
{
    // The listener goes first, so the teardown below cannot call SincronizaLinha on a dialog that
    // is half destroyed.
    if (FOuvinte)
        cdsMain.removeListener(FOuvinte);
    // The grid and its model go before the data set they show.
    delete FGrade;
    FGrade = nullptr;
    delete FModelo;
    FModelo = nullptr;
}

// Returns -1 when there is no model, when the column is out of range, or when its field is not in
// the data set.
int TPesquisaBase::CampoDaColuna(int coluna) const
{
    if (!FModelo || coluna < 0 || size_t(coluna) >= FModelo->Campos().size())
        return -1;
    const int campo = FModelo->Campos()[size_t(coluna)];
    return campo >= 0 && campo < cdsMain.fieldCount() ? campo : -1;
}

// The grid and model given here are deleted by the destructor. This method wires title clicks to
// TituloClicado and keeps the current row in step in both directions: from the grid to the data
// set below, and from the data set to the grid through the listener.
void TPesquisaBase::SetGrade(QTableView* grade, pesquisa::ModeloGrade* modelo)
{
    FGrade = grade;
    FModelo = modelo;
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    grade->setTabKeyNavigation(true);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->verticalHeader()->setMinimumSectionSize(grade->fontMetrics().height() + 4);
    QFont titulo = grade->horizontalHeader()->font();
    titulo.setBold(true);
    grade->horizontalHeader()->setFont(titulo);
    grade->horizontalHeader()->setHighlightSections(false);
    grade->horizontalHeader()->setSectionsClickable(true);
    grade->horizontalHeader()->setMouseTracking(true); // hot-tracked titles
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { ui::runUserAction(this, [this, coluna] { TituloClicado(coluna); }); });
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(FGrade->viewport()->mapToGlobal(p)); });
    // The grid's current row is the data set's current row.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        // Skips the move when the data set is already on that record, and also when the data set
        // is closed.
        if (atual.isValid() && cdsMain.active() && cdsMain.recNo() != atual.row() + 1)
            cdsMain.moveTo(atual.row() + 1);
    });
    // A reset drops the grid's current index, so it is set again from the data set's current
    // record.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] { SincronizaLinha(); });
    // Every data-set event except closing and destruction places the grid on the data set's
    // current record.
    FOuvinte = cdsMain.addListener([this](db::DataSet&, db::DataSetEvent e) {
        if (e != db::DataSetEvent::Closed && e != db::DataSetEvent::Destroyed)
            SincronizaLinha();
    });
    Dispoe();
}

// Does nothing without a grid, on a closed data set, or when the record number is beyond the
// model's rows. It keeps the current column and moves right past hidden columns. For example, from
// column 2 with columns 2 and 3 hidden, it lands on 4. If every column to the right is hidden, it
// uses column 0.
void TPesquisaBase::SincronizaLinha()
{
    if (!FGrade || !cdsMain.active() || cdsMain.recNo() < 1 || cdsMain.recNo() > FModelo->rowCount())
        return;
    const int linha = cdsMain.recNo() - 1;
    const QModelIndex atual = FGrade->currentIndex();
    if (atual.isValid() && atual.row() == linha)
        return;
    int coluna = atual.isValid() ? atual.column() : 0;
    while (coluna < FModelo->columnCount() && FGrade->isColumnHidden(coluna))
        ++coluna;
    if (coluna >= FModelo->columnCount())
        coluna = 0;
    FGrade->setCurrentIndex(FModelo->index(linha, coluna));
}

// The tool strip is 37 pixels high: a 5-pixel white band, then the toolbar, with a 3-pixel bevel
// raised over its last pixel. The search bar starts at y 37 with the height given to the
// constructor.
void TPesquisaBase::Dispoe()
{
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, 37);
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar2->setGeometry(0, 5, w, 30);
    Bevel_Panel->setGeometry(0, 34, w, 3);
    Bevel_Panel->raise();
    Panel1->setGeometry(0, 37, w, FAlturaBarra);
    // The case options stand at the right of the bar, one under the other.
    const int x = Word_Search->geometry().right() + 4;
    const int rw = std::max(40, w - x - 1);
    RadioMaiuscula->setGeometry(x, 3, rw, 15);
    RadioMinuscula->setGeometry(x, 18, rw, 15);
    RadioIdentico->setGeometry(x, 33, rw, 15);
}

// The fit is repeated on the next pass of the event loop, once the grid has its shown size. This
// applies only to a show made by the program. FAjuste is checked again because it may have changed
// before the timer fires.
void TPesquisaBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FAjuste && !event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            if (FAjuste && isVisible())
                FAjuste();
        });
}

// Every resize lays the bars out again for the new width.
void TPesquisaBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Dispoe();
}

// Stores itself with the same arguments in FAjuste, so that showEvent repeats it. Hidden columns
// are skipped. Columns before fixas keep their width but count in the total. The others take the
// larger of their content and title widths plus 8, and the first of them is at least minimo wide.
void TPesquisaBase::AjustaColunas(int fixas, bool repartir, int minimo)
{
    // Fitted again once the window is up, when the grid's header and scroll bar are known.
    FAjuste = [this, fixas, repartir, minimo] { AjustaColunas(fixas, repartir, minimo); };
    if (!FGrade)
        return;
    QHeaderView* h = FGrade->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    const int n = FModelo->columnCount();
    int total = 0;
    std::vector<int> visiveis;
    for (int c = 0; c < n; ++c) {
        if (FGrade->isColumnHidden(c))
            continue;
        if (c >= fixas) {
            FGrade->resizeColumnToContents(c);
            // Titles are bold; the header's own hint already measures them so.
            h->resizeSection(
                c, std::max({h->sectionSize(c) + 8, h->sectionSizeHint(c) + 8, visiveis.empty() ? minimo : 0}));
            visiveis.push_back(c);
        }
        total += h->sectionSize(c);
    }
    if (!repartir || visiveis.empty())
        return;
    // Before the grid is shown, its viewport width is estimated from its own width less the frames
    // and the row header.
    const int disponivel =
        FGrade->isVisible() ? FGrade->viewport()->width()
                            : FGrade->width() - 2 * FGrade->frameWidth() - FGrade->verticalHeader()->sizeHint().width();
    const int sobra = disponivel - total;
    // When the columns already fill or overflow the width, nothing is shared out.
    if (sobra <= 0)
        return;
    // What is left of the width goes to the columns in proportion to their size.
    int conteudo = 0;
    for (int c : visiveis)
        conteudo += h->sectionSize(c);
    int dado = 0;
    for (size_t i = 0; i < visiveis.size(); ++i) {
        const int c = visiveis[i];
        // The last column takes the remainder so that the sum is exact. For example, with 100
        // pixels left over and widths 60 and 140, the first gains 100 * 60 / 200 = 30 and the last
        // gains 70.
        const int extra = i + 1 == visiveis.size() ? sobra - dado : sobra * h->sectionSize(c) / std::max(1, conteudo);
        dado += extra;
        h->resizeSection(c, h->sectionSize(c) + extra);
    }
}

// Compares the field names of the open rows with those of the last call. On the first call the
// list is empty, so nothing is cleared.
void TPesquisaBase::LembraBuscaDaLista()
{
    // The text and case option typed for one list come back when the same list opens again; a
    // different list (lots after destinations) starts with an empty search in capitals.
    QStringList campos;
    for (int i = 0; i < cdsMain.fieldCount(); ++i)
        campos << cdsMain.field(i).name();
    const bool outraLista = !FCamposDaBusca.isEmpty() && campos != FCamposDaBusca;
    FCamposDaBusca = campos;
    if (!outraLista)
        return;
    Word_Search->clear();
    RadioMaiuscula->setChecked(true);
}

// Identico is the answer whenever neither of the other two options is checked.
pesquisa::Caixa TPesquisaBase::CaixaEscolhida() const
{
    if (RadioMaiuscula->isChecked())
        return pesquisa::Caixa::Maiusculas;
    if (RadioMinuscula->isChecked())
        return pesquisa::Caixa::Minusculas;
    return pesquisa::Caixa::Identico;
}

// The query text must hold both marker lines, or a usage error is thrown. For example, [SELECT,
// WHERE marker, old condition, ORDER BY marker, ORDER BY x] becomes [SELECT, WHERE marker, new
// condition, ORDER BY marker, ORDER BY x]. The lines are edited on a copy, so if LinhaCondicao
// throws, query keeps its text.
void TPesquisaBase::AplicaCondicao(const QString* linhaFinal)
{
    // The wait cursor lasts until the rows are reopened.
    ui::WaitCursor ampulheta;
    QStringList linhas = query.sql();
    const int w = pesquisa::UltimaLinhaMarcador(linhas, pesquisa::MarcadorWhere);
    const int o = pesquisa::UltimaLinhaMarcador(linhas, pesquisa::MarcadorOrderBy);
    if (w < 0 || o < 0)
        throw db::DatabaseError(QStringLiteral("A pesquisa não foi aberta."), db::DatabaseError::Kind::Usage);
    // Only when the ORDER BY marker comes after the WHERE marker is the old condition, from the
    // WHERE marker up to the ORDER BY marker, removed.
    if (o > w)
        linhas.erase(linhas.begin() + w, linhas.begin() + o);
    const QString condicao = pesquisa::LinhaCondicao(CaixaEscolhida(), ComboBox1->currentText(),
                                                     ComboBox2->currentText(), Word_Search->text());
    linhas.insert(w, QString::fromUtf16(pesquisa::MarcadorWhere));
    linhas.insert(w + 1, condicao);
    if (linhaFinal)
        linhas.append(*linhaFinal);
    query.setSql(linhas);
    Reabre();
}

// Closing before opening makes the statement run again with the current text. The first row
// becomes current whenever there are any rows.
void TPesquisaBase::Reabre()
{
    cdsMain.close();
    cdsMain.open();
    if (!cdsMain.isEmpty())
        cdsMain.first();
}

// An empty or closed data set does nothing. With exactly one row, that row is confirmed through
// B_OK. With a second row, the first row is made current again and ui::abort is called instead of
// confirming.
void TPesquisaBase::ConfirmaUnico()
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    cdsMain.first();
    cdsMain.next();
    if (!cdsMain.eof()) {
        cdsMain.first();
        ui::abort();
    }
    cdsMain.first();
    B_OK->click();
}

// The menu commands below go through the button handlers, so an override of B_LocalizaClick
// applies to F3 and to the menus as well.
void TPesquisaBase::B_OKClick(QObject*) { done(QDialog::Accepted); }
void TPesquisaBase::B_CancelaClick(QObject*) { done(QDialog::Rejected); }
void TPesquisaBase::OK1Click(QObject*) { B_OKClick(B_OK); }
void TPesquisaBase::Cancela1Click(QObject*) { B_CancelaClick(B_Cancela); }
void TPesquisaBase::Pesquisar1Click(QObject*) { B_LocalizaClick(B_Localiza); }

// After the search, the focus moves to the grid, but only while the window is shown.
void TPesquisaBase::Localizar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
    if (FGrade && isVisible())
        FGrade->setFocus();
}

void TPesquisaBase::Word_SearchChange(QObject*) { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

// Enter runs the search and is consumed. Every other key goes on to the search box.
bool TPesquisaBase::Word_SearchKeyDown(QObject*, int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    B_LocalizaClick(B_Localiza);
    return true;
}

void TPesquisaBase::B_SairClick(QObject*) { close(); }
void TPesquisaBase::B_SairClick2(QObject*) { close(); }

// Keys held with Ctrl, Alt or Meta are never taken here. The grid's own keys come first. Enter in
// the search box is consumed even when the search is disabled. Then Enter means OK, F3 means
// search and Escape means cancel; each of these keys is consumed even when its action is disabled.
bool TPesquisaBase::PreviewKey(QWidget* alvo, QKeyEvent* event)
{
    // The shortcuts of the control with the focus come first (the search box's Enter), then the
    // window's own.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (FGrade && alvo == FGrade && TeclaGrade(event))
        return true;
    if (enter && alvo == Word_Search) {
        if (Localizar1->isEnabled())
            Localizar1->trigger();
        return true;
    }
    QAction* acao = nullptr;
    if (enter)
        acao = OK1;
    else if (key == Qt::Key_F3)
        acao = Pesquisar1;
    else if (key == Qt::Key_Escape)
        acao = Cancela1;
    if (!acao)
        return false;
    if (acao->isEnabled())
        acao->trigger();
    return true;
}

// By default the grid takes no keys for itself.
bool TPesquisaBase::TeclaGrade(QKeyEvent*) { return false; }

// Returns true only for a key that Word_SearchKeyDown took, so ordinary typing still reaches the
// search box.
bool TPesquisaBase::eventFilter(QObject* watched, QEvent* event)
{
    // The search box's own key handler sees the keys the window's commands left to it.
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        bool tomada = false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        ui::runUserAction(this, [&] { tomada = Word_SearchKeyDown(Word_Search, key); });
        return tomada;
    }
    return QDialog::eventFilter(watched, event);
}

// The grid and the search box have menus of their own, so this menu serves right-clicks on the
// rest of the window.
void TPesquisaBase::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TPesquisaBase::closeEvent(QCloseEvent* event)
{
    // Closing by the frame is a cancel.
    QDialog::closeEvent(event);
}
