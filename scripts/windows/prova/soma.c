/* A stand-in for a vendor driver: __stdcall entries exported by undecorated names through soma.def. */
#include <string.h>

#ifdef _WIN32
#define ENTRADA __stdcall
#else
#define ENTRADA
#endif

int ENTRADA Soma(int a, int b) { return a + b; }

/* Copies texto to saida (capacity bytes, always terminated) and returns its length: a pointer round trip. */
int ENTRADA Copia(const char *texto, char *saida, int capacidade) {
    int n = (int)strlen(texto);
    if (n >= capacidade)
        n = capacidade - 1;
    memcpy(saida, texto, (size_t)n);
    saida[n] = '\0';
    return n;
}
