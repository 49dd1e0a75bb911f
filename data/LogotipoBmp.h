#pragma once
// Reading the company logo stored in the database: a Windows BMP image, possibly behind an
// 8-byte prefix (16-bit 1, 16-bit 0x0100, 32-bit count of the bytes that follow). The header is
// checked against the data before anything is decoded, so truncated, oversized or malformed
// content gives nothing instead of a crash or a read past the data.

#include <QByteArray>
#include <QImage>

#include <optional>

// Largest logo accepted, in pixels per side and in total.
inline constexpr int kLogotipoLadoMaximo = 8192;
inline constexpr long long kLogotipoPixelsMaximo = 16LL * 1024 * 1024;

// The BMP bytes of the column's content: without the prefix when it has a valid one.
QByteArray BmpSemPrefixo(const QByteArray& conteudo);

// True when the header of `bmp` describes an image that the data holds entirely.
bool BmpValido(const QByteArray& bmp);

// The image of the column's content, or nothing when it is not a readable BMP.
std::optional<QImage> CarregaLogotipo(const QByteArray& conteudo);
