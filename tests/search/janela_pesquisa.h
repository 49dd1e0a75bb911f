#pragma once
// Drives a modal dialog from inside its own modal loop: the action runs once the window is up
// and the events its showing queued (the first search) have been handled. A window the action
// leaves open is cancelled, and that is recorded, so a test never waits for a person.

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pesquisa_teste {

// A double-click as the mouse makes it: press, release, double-click, release. (QTest's own
// sends the double-click event alone.)
inline void duploClique(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

class NaJanela : public QObject {
public:
    NaJanela(QDialog& janela, std::function<void(QDialog&)> acao) : m_janela(janela), m_acao(std::move(acao))
    {
        QTimer::singleShot(0, this, [this] { Espera(); });
    }

    bool executou = false;    // the window came up and the action ran
    bool ficouAberta = false; // the action left the window open

private:
    void Espera()
    {
        if (!m_janela.isVisible()) {
            if (++m_tentativas < 2000)
                QTimer::singleShot(1, this, [this] { Espera(); });
            return;
        }
        QTimer::singleShot(0, this, [this] {
            if (!m_janela.isVisible())
                return; // the first search closed it
            executou = true;
            m_acao(m_janela);
            QTimer::singleShot(0, this, [this] {
                if (m_janela.isVisible()) {
                    ficouAberta = true;
                    m_janela.reject();
                }
            });
        });
    }

    QDialog& m_janela;
    std::function<void(QDialog&)> m_acao;
    int m_tentativas = 0;
};

} // namespace pesquisa_teste
