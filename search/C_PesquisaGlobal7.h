#pragma once
// TF_PesquisaGlobal7: the single-choice search dialog. A caller hands it a SELECT statement; it
// lists the rows in a grid, lets the user narrow them by a condition typed against one column
// (with the search bar, in word-search mode) and sort them by clicking a column title, and
// returns the value of one column of the row the user confirms, or null when the user cancels.
// One shared instance, F_PesquisaGlobal7 (PesquisasGlobais.h); the typed text, the case option
// and the enabled state of B_Localiza carry over from one call to the next.

#include "PesquisaBase.h"

#include "platform/db/variant.h"

class QTableView;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal7 : public TPesquisaBase {
    Q_OBJECT
public:
    // Statements run on `conexao`; null: Global_Library->DBXConnection.
    explicit TF_PesquisaGlobal7(QWidget* Owner = nullptr, db::Connection* conexao = nullptr);
    ~TF_PesquisaGlobal7() override;

    QTableView* DBGrid1 = nullptr;

    // Lists the rows of SQL and returns column ResultField (from 1, ROWID counted) of the row
    // confirmed, in the column's own type, or null on cancel. DefaultField preselects a search
    // column (same numbering), DefaultOperator a comparison (from 1); OrderField names the
    // column of the initial order. A database error while opening the rows leaves as the
    // exception, with no window shown.
    db::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                     const QString& OrderField);

    // Handlers.
    void FormShow(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid3D1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void cdsMainAfterOpen(db::DataSet& DataSet);

protected:
    void showEvent(QShowEvent* event) override;
    void Dispoe() override;
    void TituloClicado(int coluna) override { DBGrid1TitleClick(coluna); }

private:
    void AbreDados();

    QStringList FNomesCampos;
};
