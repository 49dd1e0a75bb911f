// The single-choice search dialog: opening a statement in its grid, sorting by a column title,
// and returning the chosen row's column.
#include "C_PesquisaGlobal7.h"
#include "PesquisasGlobais.h"

#include "platform/ui/modal.h"
#include "platform/ui/user_action.h"
#include "platform/ui/wait_cursor.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

namespace {

// ROWID, with only the ASCII letters upper-cased.
bool EhRowid(const QString& nome)
{
    // Works on a copy and shifts only a to z down by 32, the ASCII distance to the capitals. So
    // "RoWiD" becomes "ROWID" and matches, while any other character is compared unchanged.
    QString n = nome;
    for (QChar& c : n)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return n == u"ROWID";
}

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* Owner, db::Connection* conexao)
    : TPesquisaBase(Owner, ConexaoPesquisa(conexao), 506, 360, 54)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* modelo = new pesquisa::ModeloGrade(cdsMain);
    SetGrade(DBGrid1, modelo);
    setTabOrder(RadioIdentico, DBGrid1);

    // A double-click goes through DBGrid1DblClick, which presses B_OK, so it confirms the current
    // row the same way the button does.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { ui::runUserAction(this, [this] { DBGrid1DblClick(DBGrid1); }); });
    // Every open of cdsMain comes back here, whether from Open, a search or a title click, so the
    // columns and the hidden ROWID follow the fields of the new rows.
    cdsMain.addListener([this](db::DataSet& ds, db::DataSetEvent e) {
        if (e == db::DataSetEvent::Opened)
            cdsMainAfterOpen(ds);
    });
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(-1);
    setTabOrder(DBGrid1, ComboBox1);
    Dispoe();
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7()
{
    // Destroyed by its owner first: the shared reference must not outlive it.
    if (F_PesquisaGlobal7 == this)
        F_PesquisaGlobal7 = nullptr;
}

void TF_PesquisaGlobal7::Dispoe()
{
    TPesquisaBase::Dispoe();
    if (!Grade())
        return;
    // isVisibleTo asks whether Panel1 would show with the dialog, so the layout is right even
    // before the window is on screen. With Panel1 ending at y 56 the grid starts at 57 and takes
    // the rest of the height; with the panel hidden it starts at 37.
    const int topo = Panel1->isVisibleTo(this) ? Panel1->geometry().bottom() + 1 : 37;
    Grade()->setGeometry(0, topo, width(), height() - topo);
}

void TF_PesquisaGlobal7::AbreDados() { Reabre(); }

db::Variant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style, const QString& OrderField)
{
    cdsMain.close();
    // The caller's statement becomes a derived table followed by the WHERE and ORDER BY marker
    // lines, which later conditions and sorts use as anchors. With OrderField "NOME" a sixth line,
    // ORDER BY "NOME", is added; when Apara leaves it empty nothing is added.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"),
                       QString::fromUtf16(pesquisa::MarcadorWhere), QString::fromUtf16(pesquisa::MarcadorOrderBy)};
    const QString ordem = pesquisa::Apara(OrderField);
    if (!ordem.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + pesquisa::AspasDuplas(ordem);
    query.setSql(linhas);
    // The rows open before the window is shown, so a database error here leaves Open as the
    // exception.
    AbreDados();

    if (Style == pgWordSearch) {
        LembraBuscaDaLista();
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < cdsMain.fieldCount(); ++i) {
            ComboBox1->addItem(cdsMain.field(i).name());
            if (EhRowid(cdsMain.field(i).name()))
                rowid = i;
        }
        // DefaultField counts from 1 with ROWID included, while the combo loses ROWID. With fields
        // ROWID, CODIGO, NOME, DefaultField 3 gives index 2, then 1 once ROWID at 0 is removed,
        // which is NOME. DefaultField 1 names ROWID itself and selects nothing, as do 0 and values
        // past the end.
        int escolhido = DefaultField - 1;
        if (escolhido < 0 || escolhido >= ComboBox1->count())
            escolhido = -1;
        if (rowid >= 0) {
            ComboBox1->removeItem(rowid);
            if (escolhido == rowid)
                escolhido = -1;
            else if (escolhido > rowid)
                --escolhido;
        }
        ComboBox1->setCurrentIndex(escolhido);
        const int operador = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(operador >= 0 && operador < ComboBox2->count() ? operador : -1);
        // FormShow reads this Tag: 1 puts the focus in the search text, 0 in the grid.
        setProperty("Tag", 1);
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        setProperty("Tag", 0);
    }
    Dispoe();
    AjustaColunas(0, true);

    db::Variant resultado = db::Variant::null();
    try {
        if (ui::execModal(*this) == QDialog::Accepted) {
            // ResultField is checked only once the user confirms. A number outside 1 to the field
            // count throws std::out_of_range, which the catch passes on after closing cdsMain; an
            // accepted but empty list returns null.
            const int campo = ResultField - 1;
            if (campo < 0 || campo >= cdsMain.fieldCount())
                throw std::out_of_range("Índice de coluna fora dos limites: " + std::to_string(ResultField));
            resultado = cdsMain.isEmpty() ? db::Variant::null() : cdsMain.field(campo).value();
        }
    } catch (...) {
        // cdsMain is closed on every way out, so the shared dialog never keeps a statement's rows
        // between calls.
        cdsMain.close();
        throw;
    }
    cdsMain.close();
    return resultado;
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* event)
{
    TPesquisaBase::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore. Only the show started by
    // Open runs FormShow, so the focus is set once per call.
    if (!event->spontaneous())
        ui::runUserAction(this, [this] { FormShow(this); });
}

void TF_PesquisaGlobal7::FormShow(QObject*)
{
    if (property("Tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal7::B_LocalizaClick(QObject*)
{
    AplicaCondicao();
    ConfirmaUnico();
}

void TF_PesquisaGlobal7::DBGrid1DblClick(QObject*) { B_OK->click(); }
void TF_PesquisaGlobal7::DBGrid3D1DblClick(QObject*) { B_OK->click(); }

void TF_PesquisaGlobal7::DBGrid1TitleClick(int Column)
{
    const int campo = CampoDaColuna(Column);
    if (campo < 0)
        return;
    const QString nome = cdsMain.field(campo).name();
    ui::WaitCursor ampulheta;
    QStringList linhas = query.sql();
    // Everything from the last ORDER BY marker on is cut and a new marker plus ORDER BY appended.
    // Successive clicks therefore replace the sort rather than stack it, and the lines before the
    // marker stay; with no marker found the new lines are simply appended.
    const int o = pesquisa::UltimaLinhaMarcador(linhas, pesquisa::MarcadorOrderBy);
    if (o >= 0)
        linhas.erase(linhas.begin() + o, linhas.end());
    linhas << QString::fromUtf16(pesquisa::MarcadorOrderBy)
           << QStringLiteral("ORDER BY ") + pesquisa::AspasDuplas(nome);
    query.setSql(linhas);
    Reabre();
}

void TF_PesquisaGlobal7::cdsMainAfterOpen(db::DataSet& DataSet)
{
    // Fields map one to one onto grid columns in their own order, which is why column i is hidden
    // by field i's name below.
    std::vector<int> campos;
    QStringList nomes;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        campos.push_back(i);
        nomes << DataSet.field(i).name();
    }
    // The grid keeps its columns and their widths while the fields stay the same (a search or a
    // sort of the same statement).
    if (nomes != FNomesCampos) {
        FNomesCampos = nomes;
        Modelo()->Vincula(campos, -1);
    }
    for (int i = 0; i < DataSet.fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, EhRowid(DataSet.field(i).name()));
}
