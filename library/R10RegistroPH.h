/* SPDX-License-Identifier: Apache-2.0 */
/* The export list of the R10 report library (libr10_registro_ph.so): the four functions the
 * plant system calls, and one more that tells a host why the last call failed.
 *
 * Contract for the host:
 *  - load the library on the thread that runs the Qt event loop, after the host has created its
 *    QApplication; every window of the library lives in that application and modeless windows
 *    depend on the host's event loop;
 *  - call DBSyncXE once before the first report, SetEmpresa whenever the user's company changes,
 *    Ex_F_RMapaRegistroPHV6 as often as the user opens the report, and LibExit once before
 *    unloading; all calls from that same thread.
 *
 * No C++ exception leaves an export. A call that fails shows the original runtime's error box with the
 * error's message (as a host's own error handler would) and leaves that message for
 * R10UltimoErro; the library stays usable. A call after LibExit fails the same way. Passwords
 * are masked in every message. A call that cannot run at all (no QApplication in the process,
 * another thread than the QApplication's, the QApplication destroyed) shows nothing and only
 * leaves its reason for R10UltimoErro.
 *
 * The host may end the process without dlclose, with or without LibExit: what the library made is
 * undone at LibExit, or else at the start of the host's ~QApplication, never later.
 *
 * On 32-bit x86 the exports follow the plant system's register convention: the first three
 * integer-sized arguments in EAX, EDX and ECX, floating-point arguments on the stack, removed
 * by the callee. R10_CONVENCAO declares it; on other processors the platform's own convention
 * applies. Plain C, so C hosts and the 32-bit check compile it too. */
#ifndef R10_REGISTRO_PH_H
#define R10_REGISTRO_PH_H

#include <stdint.h>

#if defined(__i386__)
#define R10_CONVENCAO __attribute__((regparm(3), stdcall))
#else
#define R10_CONVENCAO
#endif

#if defined(__GNUC__)
#define R10_EXPORTA __attribute__((visibility("default")))
#else
#define R10_EXPORTA
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Fills in the main connection from the settings text and opens it. The text is NAME=VALUE
 * lines (CR LF, CR or LF) in the system's 8-bit encoding, ended by a zero byte; null counts
 * as empty. Keys "SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY" (letter case
 * ignored, spaces count, the first line of a name wins); at most 1 MiB, and a "DEFAULT COMPANY"
 * must be a company code (1 to 9999). The first two arguments are ignored. */
R10_EXPORTA void R10_CONVENCAO DBSyncXE(int32_t ignorado1, int32_t ignorado2, const char* configuracao);

/* Sets the current company of the database session ("DEFAULT COMPANY" is kept for later
 * sessions). A code must be a whole number from 1 to 9999; any other value is refused. */
R10_EXPORTA void R10_CONVENCAO SetEmpresa(double empresa);

/* Opens the window of report R10. Modal (nonzero): checks that the server's clock and this
 * computer's are at most three hours apart, shows the window and returns when it has closed.
 * Modeless (zero): shows the window and returns at once; the window is destroyed when the user
 * closes it. The first argument is ignored. */
R10_EXPORTA void R10_CONVENCAO Ex_F_RMapaRegistroPHV6(int32_t ignorado, uint8_t modal);

/* Destroys the report windows still open (modeless ones: they would use what follows), the
 * library's dialogs and data module (closing the database connection). */
R10_EXPORTA void R10_CONVENCAO LibExit(void);

/* The message (UTF-8) of the error that ended the most recent export call, or null when that
 * call ended normally. The text stays valid until the next export call. */
R10_EXPORTA const char* R10_CONVENCAO R10UltimoErro(void);

#ifdef __cplusplus
}
#endif

#endif
