// r10-captura-tela: saves a picture of one window of the X display (or of the whole screen) as
// PNG, as a person would see it. The screenshot script uses it under a virtual X server.
//   r10-captura-tela ARQUIVO.png [ID-DA-JANELA [X Y LARGURA ALTURA]]
// The window 0 is the whole screen; a rectangle limits the picture to that part of the window.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3 && argc != 7) {
        std::fprintf(stderr, "uso: r10-captura-tela ARQUIVO.png [ID-DA-JANELA [X Y LARGURA ALTURA]]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool ok = true;
    const WId janela = argc >= 3 ? QByteArray(argv[2]).toULongLong(&ok, 0) : 0;
    int area[4] = {0, 0, -1, -1};
    for (int i = 0; ok && argc == 7 && i < 4; ++i)
        area[i] = QByteArray(argv[3 + i]).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "r10-captura-tela: use números para a janela e o retângulo\n");
        return 2;
    }
    QScreen* tela = QGuiApplication::primaryScreen();
    const QPixmap imagem = tela ? tela->grabWindow(janela, area[0], area[1], area[2], area[3]) : QPixmap();
    if (imagem.isNull()) {
        std::fprintf(stderr, "r10-captura-tela: a janela %s não pôde ser capturada\n", argc >= 3 ? argv[2] : "raiz");
        return 1;
    }
    if (!imagem.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "r10-captura-tela: não foi possível gravar %s\n", argv[1]);
        return 1;
    }
    return 0;
}
