// Reading the company logo's BMP: with and without the 8-byte prefix, and a table of broken
// content that must give nothing (never a crash or a read past the data; the sanitizer build
// checks the latter).
#include "data/LogotipoBmp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

#include <cstring>

namespace {

// Builds BMP bytes with Qt's encoder from a small 13×7 test image and feeds them to
// CarregaLogotipo whole, prefixed, truncated, patched or random; only intact data may give an
// image. The 8-byte prefix is four fixed bytes followed by the little-endian byte count of the BMP
// after it. poe32 and poe16 patch little-endian fields at given offsets of the BMP headers. A
// loaded image must match the original pixels once both are converted to RGB32.
QByteArray bmpDe(const QImage& img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, "BMP"));
    return b;
}

QImage logoTeste(QImage::Format formato)
{
    // Red and green vary with each column and row, and blue alternates by parity, so a wrong row
    // order or stride shows up in the comparison.
    QImage img(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 19, y * 36, (x + y) % 2 ? 255 : 0));
    return formato == QImage::Format_RGB32 ? img : img.convertToFormat(formato);
}

QByteArray comPrefixo(const QByteArray& bmp, quint32 contagem)
{
    // Four fixed leading bytes, then the count in little-endian order.
    QByteArray p("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i)
        p.append(static_cast<char>((contagem >> (8 * i)) & 0xFF));
    return p + bmp;
}

void poe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void poe16(QByteArray& b, int at, quint16 v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

} // namespace

TEST(Logo, LoadsWithAndWithoutThePrefix)
{
    // Indexed8 and Mono carry palettes and RGB32 does not, so each pixel path is exercised.
    for (auto formato : {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_Mono}) {
        SCOPED_TRACE(formato);
        const QImage original = logoTeste(formato);
        const QByteArray bmp = bmpDe(original);
        ASSERT_TRUE(BmpValido(bmp));

        // Here the prefix count equals the BMP size exactly. A count one larger is rejected in
        // MalformedHeadersGiveNothing.
        for (const QByteArray& conteudo : {bmp, comPrefixo(bmp, static_cast<quint32>(bmp.size()))}) {
            const auto img = CarregaLogotipo(conteudo);
            ASSERT_TRUE(img.has_value());
            EXPECT_EQ(img->size(), QSize(13, 7));
            EXPECT_EQ(img->convertToFormat(QImage::Format_RGB32), original.convertToFormat(QImage::Format_RGB32));
        }
        // Trailing bytes after the image do not matter.
        EXPECT_TRUE(CarregaLogotipo(bmp + QByteArray(100, '\0')).has_value());
    }
}

TEST(Logo, EveryTruncationGivesNothing)
{
    for (auto formato : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
        const QByteArray bmp = bmpDe(logoTeste(formato));
        // Every length from 0 up to one byte short of the full file must fail, both bare and
        // behind a prefix whose count matches the short length.
        for (int n = 0; n < bmp.size(); ++n) {
            // A copy of exactly n bytes, so that reading past it is a sanitizer error.
            const QByteArray parte(bmp.constData(), n);
            EXPECT_FALSE(CarregaLogotipo(parte).has_value()) << n;
            EXPECT_FALSE(CarregaLogotipo(comPrefixo(parte, static_cast<quint32>(n))).has_value()) << n;
        }
    }
}

TEST(Logo, MalformedHeadersGiveNothing)
{
    // The offsets below follow the BMP layout: pixel offset at 10, info header size at 14, width
    // at 18, height at 22, planes at 26, bits per pixel at 28, compression at 30, palette count at
    // 46.
    const QByteArray bom = bmpDe(logoTeste(QImage::Format_RGB32)); // 24-bit, 40-byte header
    const QByteArray paleta = bmpDe(logoTeste(QImage::Format_Indexed8));
    struct Caso {
        const char* nome;
        QByteArray base;
        std::function<void(QByteArray&)> muda;
    };
    const Caso casos[] = {
        {"signature", bom, [](QByteArray& b) { b[0] = 'X'; }},
        {"header size 0", bom, [](QByteArray& b) { poe32(b, 14, 0); }},
        {"header size larger than data", bom, [](QByteArray& b) { poe32(b, 14, 0x7FFFFFFF); }},
        {"header size 64", bom, [](QByteArray& b) { poe32(b, 14, 64); }},
        {"width 0", bom, [](QByteArray& b) { poe32(b, 18, 0); }},
        {"width negative", bom, [](QByteArray& b) { poe32(b, 18, static_cast<quint32>(-13)); }},
        {"height 0", bom, [](QByteArray& b) { poe32(b, 22, 0); }},
        {"height INT_MIN", bom, [](QByteArray& b) { poe32(b, 22, 0x80000000u); }},
        {"huge width", bom, [](QByteArray& b) { poe32(b, 18, 100000); }},
        {"huge area", bom,
         [](QByteArray& b) {
             // Both sides are grown together, so the area limit is checked and not only the width.
             poe32(b, 18, 8000);
             poe32(b, 22, 8000);
         }},
        {"width past the pixels", bom, [](QByteArray& b) { poe32(b, 18, 14); }},
        {"planes 2", bom, [](QByteArray& b) { poe16(b, 26, 2); }},
        {"bits 7", bom, [](QByteArray& b) { poe16(b, 28, 7); }},
        {"bits 0", bom, [](QByteArray& b) { poe16(b, 28, 0); }},
        {"bits 64", bom, [](QByteArray& b) { poe16(b, 28, 64); }},
        {"jpeg compression", bom, [](QByteArray& b) { poe32(b, 30, 4); }},
        {"rle8 on 24 bits", bom, [](QByteArray& b) { poe32(b, 30, 1); }},
        {"pixels offset past the end", bom, [](QByteArray& b) { poe32(b, 10, static_cast<quint32>(b.size())); }},
        {"pixels offset huge", bom, [](QByteArray& b) { poe32(b, 10, 0xFFFFFFF0u); }},
        {"pixels offset inside header", bom, [](QByteArray& b) { poe32(b, 10, 20); }},
        {"palette larger than 256", paleta, [](QByteArray& b) { poe32(b, 46, 257); }},
        {"palette past the pixels", paleta,
         [](QByteArray& b) {
             poe32(b, 46, 0);
             // A count of 0 means a full 256-entry palette for 8 bits. Placing the pixels 16 bytes
             // after the 54 header bytes leaves too little room for that palette.
             poe32(b, 10, 54 + 16);
         }},
        {"prefix with a wrong count", bom,
         [](QByteArray& b) { b = comPrefixo(b, static_cast<quint32>(b.size() + 1)); }},
        {"prefix twice", bom,
         [](QByteArray& b) {
             // A valid prefix wrapped in a second valid prefix must be rejected.
             b = comPrefixo(b, static_cast<quint32>(b.size()));
             b = comPrefixo(b, static_cast<quint32>(b.size()));
         }},
    };
    for (const Caso& c : casos) {
        QByteArray b = c.base;
        c.muda(b);
        EXPECT_FALSE(CarregaLogotipo(b).has_value()) << c.nome;
    }
}

TEST(Logo, GarbageGivesNothing)
{
    EXPECT_FALSE(CarregaLogotipo(QByteArray()).has_value());
    EXPECT_FALSE(CarregaLogotipo(QByteArray("BM")).has_value());
    // A prefix with a zero count and nothing after it.
    EXPECT_FALSE(CarregaLogotipo(QByteArray("\x01\x00\x00\x01\x00\x00\x00\x00", 8)).has_value());
    EXPECT_FALSE(CarregaLogotipo(QByteArray("\x89PNG\r\n\x1a\n rest of a png")).has_value());

    // Random bytes, and a valid header over random pixel data and random header tails.
    QRandomGenerator rng(20260307);
    const QByteArray bom = bmpDe(logoTeste(QImage::Format_Indexed8));
    for (int i = 0; i < 2000; ++i) {
        QByteArray lixo(static_cast<int>(rng.bounded(1, 400)), '\0');
        for (char& ch : lixo)
            ch = static_cast<char>(rng.bounded(256));
        if (i % 2) { // keep the signature so the header checks run
            lixo[0] = 'B';
            if (lixo.size() > 1)
                lixo[1] = 'M';
        }
        EXPECT_FALSE(CarregaLogotipo(lixo).has_value()) << i;

        // Flipped header bytes of a real logo may still make a readable image; what matters is
        // that reading never goes past the data and never crashes.
        QByteArray mexido = bom;
        // Offsets 2 to 59 span the header fields past the signature and the start of the palette.
        const int at = static_cast<int>(rng.bounded(2, 60));
        mexido[at] = static_cast<char>(rng.bounded(256));
        const auto img = CarregaLogotipo(
            QByteArray(mexido.constData(), static_cast<int>(rng.bounded(mexido.size() / 2, mexido.size() + 1))));
        if (img) {
            // An image that does load must stay within kLogotipoPixelsMaximo pixels. The product
            // is taken in long long so that it cannot overflow int.
            EXPECT_LE(static_cast<long long>(img->width()) * img->height(), kLogotipoPixelsMaximo);
        }
    }
}
