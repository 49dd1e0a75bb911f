// The company-code check every entry point shares: finite, whole, within CODIGO_EMPRESA's
// NUMBER(4), given as a number (SetEmpresa) or as text (DEFAULT COMPANY, --empresa).
#include "data/CodigoEmpresa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// The message of the refusal, or "" when the value passes with `codigo`.
std::string recusa(const std::function<int()>& valida, int& codigo)
{
    // The call sits in a try so that a refusal, thrown as std::invalid_argument, comes back as its
    // message instead of failing the test. Any other exception type still escapes and fails it.
    try {
        // codigo is written only when valida returns, so after a refusal it keeps whatever the
        // caller put in it.
        codigo = valida();
        return {};
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

// Each value goes through the numeric form with the caller name "SetEmpresa". A pass must give
// exactly the expected code. A refusal must start with "SetEmpresa: " and contain the reason.
TEST(CodigoEmpresa, NumeroFinitoInteiroNaFaixaDaColuna)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        double valor;
        int codigo;         // when it passes
        const char* motivo; // part of the message when it is refused
    };
    // The bounds 1 and 9999 pass, while 0 and 10000 fail. The smallest double above 1.0 is already
    // refused as not whole. The 2.5 case shows that the message writes the value with a decimal
    // comma.
    const Caso casos[] = {
        {1, 1, nullptr},
        {9999, 9999, nullptr},
        {42.0, 42, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), 0, "não é um número finito"},
        {inf, 0, "não é um número finito"},
        {-inf, 0, "não é um número finito"},
        {0, 0, "fora do intervalo de 1 a 9999 (recebido 0)"},
        {-1, 0, "fora do intervalo de 1 a 9999 (recebido -1)"},
        {10000, 0, "fora do intervalo de 1 a 9999 (recebido 10000)"},
        {1e308, 0, "fora do intervalo de 1 a 9999 (recebido 1e+308)"},
        {2.5, 0, "deve ser um número inteiro (recebido 2,5)"},
        {std::nextafter(1.0, 2.0), 0, "deve ser um número inteiro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        // -7 is a code that no passing case expects, so a pass can't be matched by a value left
        // over from before.
        int codigo = -7;
        const std::string erro =
            recusa([&] { return validaCodigoEmpresa(c.valor, QStringLiteral("SetEmpresa")); }, codigo);
        if (!c.motivo) {
            EXPECT_EQ(erro, "");
            EXPECT_EQ(codigo, c.codigo);
        } else {
            // rfind starting at position 0 returns 0 only when the message begins with the prefix.
            EXPECT_EQ(erro.rfind("SetEmpresa: ", 0), 0u) << erro;
            EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
        }
    }
}

// Text is trimmed and may carry a plus sign, a comma or a point as decimal mark, or an exponent
// ("1e3" gives 1000). Hex, "nan", "inf", two numbers with a blank between them, and "1e999" (too
// large for a double) are not numbers. "1e308" parses and fails only on range.
TEST(CodigoEmpresa, TextoDeConfiguracaoOuLinhaDeComando)
{
    struct Caso {
        const char* texto;
        int codigo;
        const char* motivo;
    };
    const Caso casos[] = {
        {"1", 1, nullptr},
        {" 12 ", 12, nullptr},
        {"+3", 3, nullptr},
        {"4,0", 4, nullptr},
        {"5.0", 5, nullptr},
        {"1e3", 1000, nullptr},
        {"", 0, "'' não é um código de empresa"},
        {"abc", 0, "'abc' não é um código de empresa: use um número inteiro de 1 a 9999"},
        {"nan", 0, "'nan' não é um código de empresa"},
        {"inf", 0, "'inf' não é um código de empresa"},
        {"0x10", 0, "'0x10' não é um código de empresa"},
        {"1 2", 0, "não é um código de empresa"},
        {"1e999", 0, "não é um código de empresa"},
        {"1e308", 0, "fora do intervalo"},
        {"0", 0, "fora do intervalo"},
        {"-1", 0, "fora do intervalo"},
        {"2,5", 0, "deve ser um número inteiro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        int codigo = -7;
        const std::string erro = recusa(
            [&] { return validaCodigoEmpresa(QString::fromUtf8(c.texto), QStringLiteral("DEFAULT COMPANY")); }, codigo);
        if (!c.motivo) {
            EXPECT_EQ(erro, "");
            EXPECT_EQ(codigo, c.codigo);
        } else {
            EXPECT_EQ(erro.rfind("DEFAULT COMPANY: ", 0), 0u) << erro;
            EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
        }
    }
    // A long text is not quoted whole.
    int codigo = 0;
    // A 5000-character input must give a message under 200 bytes, so the text quoted in it is cut
    // short.
    const std::string erro =
        recusa([&] { return validaCodigoEmpresa(QString(5000, u'x'), QStringLiteral("--empresa")); }, codigo);
    EXPECT_LT(erro.size(), 200u);
}

} // namespace
