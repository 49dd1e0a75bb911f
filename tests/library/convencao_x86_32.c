/* The exports' calling convention on 32-bit x86, checked from the caller's side as the plant
 * system calls them: arguments placed in EAX, EDX and ECX by hand (not by the compiler that
 * also compiled the callee), the double of SetEmpresa pushed on the stack and removed by the
 * callee. The exports here are stand-ins with the header's declarations that record what they
 * received. Built by scripts/check_x86_32.sh as a 32-bit program without the C library (so
 * no 32-bit libc is needed): _start runs main and ends the process through the kernel. */
#include "library/R10RegistroPH.h"

static void escreve(const char* s)
{
    int n = 0;
    while (s[n])
        ++n;
    __asm__ volatile("int $0x80" : : "a"(4), "b"(1), "c"(s), "d"(n) : "memory");
}

__attribute__((noreturn)) static void termina(int codigo)
{
    __asm__ volatile("int $0x80" : : "a"(1), "b"(codigo));
    __builtin_unreachable();
}

static int32_t a1, a2, a3;
static const char* texto;
static double empresa;
static uint8_t modal;
static int saiu;

void R10_CONVENCAO DBSyncXE(int32_t i1, int32_t i2, const char* c)
{
    a1 = i1;
    a2 = i2;
    texto = c;
}
void R10_CONVENCAO SetEmpresa(double e) { empresa = e; }
void R10_CONVENCAO Ex_F_RMapaRegistroPHV6(int32_t i, uint8_t m)
{
    a3 = i;
    modal = m;
}
void R10_CONVENCAO LibExit(void) { ++saiu; }
const char* R10_CONVENCAO R10UltimoErro(void) { return "erro"; }

static int main_(void)
{
    static const char configuracao[] = "SERVER NAME=PLANTA";
    unsigned antes, depois;
    const char* erro;
    union {
        double d;
        unsigned w[2];
    } e;
    int falhas = 0;

    __asm__ volatile("movl $11, %%eax\n\t"
                     "movl $22, %%edx\n\t"
                     "movl %0, %%ecx\n\t"
                     "call DBSyncXE"
                     :
                     : "S"(configuracao)
                     : "eax", "ecx", "edx", "memory", "cc");
    if (a1 != 11 || a2 != 22 || texto != configuracao) {
        escreve("DBSyncXE: arguments not received in EAX, EDX, ECX\n");
        ++falhas;
    }

    e.d = 1234.5;
    __asm__ volatile("movl %%esp, %0\n\t"
                     "pushl %3\n\t"
                     "pushl %2\n\t"
                     "call SetEmpresa\n\t"
                     "movl %%esp, %1"
                     : "=&S"(antes), "=&D"(depois)
                     : "b"(e.w[0]), "r"(e.w[1])
                     : "eax", "ecx", "edx", "memory", "cc");
    if (empresa != 1234.5 || antes != depois) {
        escreve(empresa != 1234.5 ? "SetEmpresa: the double did not arrive from the stack\n"
                                  : "SetEmpresa: the callee did not remove its 8 bytes from the stack\n");
        ++falhas;
    }

    /* Only the low byte of EDX carries the Boolean. */
    __asm__ volatile("movl $33, %%eax\n\t"
                     "movl $0xABCD0001, %%edx\n\t"
                     "call Ex_F_RMapaRegistroPHV6"
                     :
                     :
                     : "eax", "ecx", "edx", "memory", "cc");
    if (a3 != 33 || modal != 1) {
        escreve("Ex_F_RMapaRegistroPHV6: arguments not received in EAX and DL\n");
        ++falhas;
    }

    __asm__ volatile("call LibExit" : : : "eax", "ecx", "edx", "memory", "cc");
    __asm__ volatile("call R10UltimoErro" : "=a"(erro) : : "ecx", "edx", "memory", "cc");
    if (saiu != 1 || !erro || erro[0] != 'e' || erro[4] != 0) {
        escreve("LibExit/R10UltimoErro: not called or result not in EAX\n");
        ++falhas;
    }

    if (falhas == 0)
        escreve(
            "x86-32 register convention: DBSyncXE, SetEmpresa, Ex_F_RMapaRegistroPHV6, LibExit, R10UltimoErro ok\n");
    return falhas == 0 ? 0 : 1;
}

void _start(void) { termina(main_()); }
