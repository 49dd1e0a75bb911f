// Decoding the company logo: the optional 8-byte prefix is stripped, the BMP header is checked
// field by field against the bytes present, and only then does Qt decode the image.
#include "data/LogotipoBmp.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

// Reads a little-endian 16-bit value at `at`, low byte first; the caller checks that both bytes
// lie within the data.
std::uint16_t le16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// Joins two little-endian 16-bit halves, low half first: the bytes 36 00 00 00 give 54.
std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint32_t>(le16(b, at)) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

constexpr qsizetype kCabecalhoArquivo = 14;
// Compression codes of the BMP info header; the core header has no compression field, so BI_RGB is
// assumed for it.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

} // namespace

QByteArray BmpSemPrefixo(const QByteArray& conteudo)
{
    // A prefix counts only when its count equals the bytes after it: a 100-byte BMP behind the
    // prefix makes 108 bytes with count 100, and mid(8) returns those 100. Any other content comes
    // back unchanged.
    if (conteudo.size() >= 8 && le16(conteudo, 0) == 1 && le16(conteudo, 2) == 0x0100 &&
        static_cast<qsizetype>(le32(conteudo, 4)) == conteudo.size() - 8)
        return conteudo.mid(8);
    return conteudo;
}

bool BmpValido(const QByteArray& bmp)
{
    const qsizetype tamanho = bmp.size();
    // 26 bytes are the 14-byte file header plus the smallest, 12-byte core header, so offsets 10
    // to 25 can be read.
    if (tamanho < kCabecalhoArquivo + 12 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const std::uint32_t inicioPixels = le32(bmp, 10);
    const std::uint32_t tamanhoDib = le32(bmp, 14);

    std::int64_t largura = 0, altura = 0;
    std::uint32_t planos = 0, bits = 0, compressao = BI_RGB, coresUsadas = 0;
    qsizetype bytesPorCor = 4;
    // The core header holds unsigned 16-bit sizes and 3-byte palette entries.
    if (tamanhoDib == 12) { // OS/2 core header
        largura = le16(bmp, 18);
        altura = le16(bmp, 20);
        planos = le16(bmp, 22);
        bits = le16(bmp, 24);
        bytesPorCor = 3;
    } else if (tamanhoDib == 40 || tamanhoDib == 52 || tamanhoDib == 56 || tamanhoDib == 108 || tamanhoDib == 124) {
        // Fields are read up to offset 49, so the 40-byte part must be present before any of them
        // is read.
        if (tamanho < kCabecalhoArquivo + 40)
            return false;
        // Signed 32-bit: a negative height marks rows stored top-down.
        largura = static_cast<std::int32_t>(le32(bmp, 18));
        altura = static_cast<std::int32_t>(le32(bmp, 22));
        planos = le16(bmp, 26);
        bits = le16(bmp, 28);
        compressao = le32(bmp, 30);
        coresUsadas = le32(bmp, 46);
    } else {
        return false;
    }
    if (kCabecalhoArquivo + static_cast<qsizetype>(tamanhoDib) > tamanho)
        return false;

    const bool deCimaParaBaixo = altura < 0;
    altura = std::llabs(altura);
    // The product is taken in 64 bits: 8192 by 8192 passes each side limit but exceeds the pixel
    // total and is refused.
    if (planos != 1 || largura <= 0 || altura <= 0 || largura > kLogotipoLadoMaximo || altura > kLogotipoLadoMaximo ||
        largura * altura > kLogotipoPixelsMaximo)
        return false;

    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        // RLE8 goes only with 8 bits and RLE4 only with 4; 1- and 24-bit images must be
        // uncompressed.
        if (compressao != BI_RGB && !(compressao == BI_RLE8 && bits == 8) && !(compressao == BI_RLE4 && bits == 4))
            return false;
        break;
    case 16:
    case 32:
        if (compressao != BI_RGB && compressao != BI_BITFIELDS)
            return false;
        break;
    default:
        return false;
    }
    if ((compressao == BI_RLE8 || compressao == BI_RLE4) && deCimaParaBaixo)
        return false;

    // Colour masks behind a 40-byte header, and the palette, lie before the pixels.
    qsizetype fimTabelas = kCabecalhoArquivo + static_cast<qsizetype>(tamanhoDib);
    // Only a 40-byte header is followed by three 4-byte masks; larger headers hold the masks
    // inside themselves.
    if (compressao == BI_BITFIELDS && tamanhoDib == 40)
        fimTabelas += 12;
    if (bits <= 8) {
        const std::uint32_t maximo = 1u << bits;
        if (coresUsadas > maximo)
            return false;
        // A zero count means the full palette: 8 bits behind a core header take 256 × 3 = 768
        // bytes.
        fimTabelas += static_cast<qsizetype>(coresUsadas == 0 ? maximo : coresUsadas) * bytesPorCor;
    }
    // The pixels must start after the tables and inside the data.
    if (fimTabelas > tamanho || inicioPixels < fimTabelas || inicioPixels >= static_cast<std::uint64_t>(tamanho))
        return false;

    if (compressao == BI_RLE8 || compressao == BI_RLE4)
        return true; // the decoder reads the stream within the data; its size is not fixed
    // Rows are padded to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 × 4 = 32 bytes per
    // row.
    const std::int64_t linha = ((largura * bits + 31) / 32) * 4;
    return static_cast<std::int64_t>(inicioPixels) + linha * altura <= tamanho;
}

std::optional<QImage> CarregaLogotipo(const QByteArray& conteudo)
{
    QByteArray bmp = BmpSemPrefixo(conteudo);
    if (!BmpValido(bmp))
        return std::nullopt;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer, "bmp");
    // The format stays fixed to BMP rather than being guessed from the bytes.
    leitor.setDecideFormatFromContent(false);
    QImage imagem;
    if (!leitor.read(&imagem) || imagem.isNull())
        return std::nullopt;
    return imagem;
}
