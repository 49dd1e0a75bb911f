#pragma once
// The one check of a company code, for every way a code enters the library: SetEmpresa, the
// "DEFAULT COMPANY" of the connection settings and the command line's --empresa. A code is the
// key of TAVRO_FIS__EMPRESA (CODIGO_EMPRESA NUMBER(4)): a whole number from 1 to 9999.

#include <QString>

// Smallest and largest company code the column holds.
inline constexpr int kCodigoEmpresaMinimo = 1;
inline constexpr int kCodigoEmpresaMaximo = 9999;

// The code as a whole number. Throws std::invalid_argument with a Portuguese message that names
// `origem` (where the value came from: "SetEmpresa", "DEFAULT COMPANY", "--empresa") when the
// value is not finite, not whole, or outside the column's range.
int validaCodigoEmpresa(double valor, const QString& origem);

// The same for a code written as text (blanks around it ignored; "." or "," as decimal
// separator): text that is not a number is refused as well.
int validaCodigoEmpresa(const QString& texto, const QString& origem);
