/* A plain C host of the report library: no Qt, no QApplication, as a host written in C is.
 * It loads the plug-in, calls every export the way the plant system does, prints each call's
 * R10UltimoErro on standard output, and ends with or without dlclose.
 *
 * usage: hospedeiro_c PLUGIN SEQUENCIA [ARQUIVO_DE_CONEXAO]
 *   sem-aplicacao         every export called once, then the process ends without dlclose
 *   sem-aplicacao-dlclose the same, then dlclose
 *   carrega               load only, end without dlclose */
#include "R10RegistroPH.h" /* by its installed name, as a host built against r10-dev */

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void(R10_CONVENCAO* TDBSyncXE)(int32_t, int32_t, const char*);
typedef void(R10_CONVENCAO* TSetEmpresa)(double);
typedef void(R10_CONVENCAO* TEx)(int32_t, uint8_t);
typedef void(R10_CONVENCAO* TLibExit)(void);
typedef const char*(R10_CONVENCAO* TUltimoErro)(void);

static TUltimoErro ultimoErro;

/* The whole file as a zero-terminated text (an empty one when there is none). */
static char* leTexto(const char* caminho)
{
    char* texto = calloc(1, 1);
    FILE* f = caminho ? fopen(caminho, "rb") : NULL;
    size_t n = 0;
    char bloco[65536];
    size_t lidos;
    while (f && texto && (lidos = fread(bloco, 1, sizeof bloco, f)) > 0) {
        char* maior = realloc(texto, n + lidos + 1);
        if (!maior)
            break;
        texto = maior;
        memcpy(texto + n, bloco, lidos);
        n += lidos;
        texto[n] = 0;
    }
    if (f)
        fclose(f);
    return texto;
}

static void relata(const char* chamada)
{
    const char* e = ultimoErro();
    printf("%s: %s\n", chamada, e ? e : "OK");
    fflush(stdout);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "uso: hospedeiro_c PLUGIN SEQUENCIA\n");
        return 2;
    }
    const char* sequencia = argv[2];
    void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    printf("carregada\n");
    fflush(stdout);
    if (strcmp(sequencia, "carrega") == 0)
        return 0;

    TDBSyncXE dbSync = (TDBSyncXE)dlsym(h, "DBSyncXE");
    TSetEmpresa setEmpresa = (TSetEmpresa)dlsym(h, "SetEmpresa");
    TEx abre = (TEx)dlsym(h, "Ex_F_RMapaRegistroPHV6");
    TLibExit libExit = (TLibExit)dlsym(h, "LibExit");
    ultimoErro = (TUltimoErro)dlsym(h, "R10UltimoErro");
    if (!dbSync || !setEmpresa || !abre || !libExit || !ultimoErro) {
        fprintf(stderr, "exportações faltando\n");
        return 4;
    }

    char* texto = leTexto(argc > 3 ? argv[3] : NULL);
    dbSync(0, 0, texto);
    free(texto);
    relata("DBSyncXE");
    setEmpresa(1);
    relata("SetEmpresa");
    abre(0, 1);
    relata("Ex_F_RMapaRegistroPHV6 modal");
    abre(0, 0);
    relata("Ex_F_RMapaRegistroPHV6 sem modo");
    libExit();
    relata("LibExit");

    if (strcmp(sequencia, "sem-aplicacao-dlclose") == 0 && dlclose(h) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        return 5;
    }
    return 0;
}
