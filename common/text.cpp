// Lists of numbers and wrapped text for the reports.
#include <stdio.h>
#include <string.h>

#include "text.h"

void listtext(const int *v, int n, const char *prefix, char *text, size_t size)
{
    // The items: single values, and runs of three or more consecutive values.
    int first[64], last[64], items = 0;
    for (int i = 0; i < n && items < 64; i++) {
        int j = i;
        while (j + 1 < n && v[j + 1] == v[j] + 1)
            j++;
        if (j - i < 2)
            j = i;
        first[items] = v[i];
        last[items++] = v[j];
        i = j;
    }
    size_t used = 0;
    text[0] = 0;
    for (int i = 0; i < items && used < size; i++) {
        const char *sep = i == 0 ? "" : i == items - 1 ? " and " : ", ";
        if (first[i] != last[i])
            snprintf(text + used, size - used, "%s%s%d to %s%d", sep, prefix, first[i], prefix,
                     last[i]);
        else
            snprintf(text + used, size - used, "%s%s%d", sep, prefix, first[i]);
        used = strlen(text);
    }
}

// The columns of the n bytes at p: one per character of UTF-8 (every byte that is no
// continuation byte).
static int columnsof(const char *p, int n)
{
    int columns = 0;
    for (int i = 0; i < n; i++)
        columns += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
    return columns;
}

// The bytes of the word p (n bytes) that fit in `room` columns, whole characters only.
static int fitting(const char *p, int n, int room)
{
    int bytes = 0;
    for (int columns = 0; bytes < n; bytes++) {
        if ((static_cast<unsigned char>(p[bytes]) & 0xC0) != 0x80 && ++columns > room)
            break;
    }
    return bytes;
}

void printwrapped(const char *label, int hang, const char *text)
{
    printf("%s", label);
    int column = columnsof(label, static_cast<int>(strlen(label)));
    int fresh = 1;  // no word of text on this line yet
    const char *p = text;
    while (*p == ' ')
        p++;
    while (*p != 0) {
        int n = 0;
        while (p[n] != 0 && p[n] != ' ')
            n++;
        int width = columnsof(p, n);
        if (!fresh && column + 1 + width > 80) {
            column = printf("\n%*s", hang, "") - 1;
        } else if (!fresh) {
            putchar(' ');
            column++;
        }
        // A word longer than the line: as much as fits, the rest on the next lines.
        while (column + width > 80 && column < 80) {
            int bytes = fitting(p, n, 80 - column);
            printf("%.*s\n%*s", bytes, p, hang, "");
            column = hang;
            width -= columnsof(p, bytes);
            p += bytes;
            n -= bytes;
        }
        printf("%.*s", n, p);
        column += width;
        fresh = 0;
        p += n;
        while (*p == ' ')
            p++;
    }
    putchar('\n');
}

void quote(const char *text, char *out)
{
    size_t length = strlen(text);
    size_t shown = length > 40 ? 32 : length;
    for (size_t i = 0; i < shown; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    out[shown] = 0;
    if (shown < length)
        snprintf(out + shown, 80 - shown, "... (%lu characters)",
                 static_cast<unsigned long>(length));
}

// The length of the valid UTF-8 sequence at p (2 to 4 bytes) that is no C1 control
// (U+0080 to U+009F, which terminals take as commands), or 0.
static int utf8length(const unsigned char *p)
{
    int n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4
            : p[0] >= 0xE0               ? (p[0] <= 0xEF ? 3 : 0)
            : p[0] >= 0xC2               ? 2
                                         : 0;
    for (int i = 1; i < n; i++)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    if ((n == 2 && p[0] == 0xC2 && p[1] < 0xA0) || (n == 3 && p[0] == 0xE0 && p[1] < 0xA0) ||
        (n == 3 && p[0] == 0xED && p[1] >= 0xA0) || (n == 4 && p[0] == 0xF0 && p[1] < 0x90) ||
        (n == 4 && p[0] == 0xF4 && p[1] >= 0x90))
        return 0;  // C1 controls, overlong forms, surrogates, beyond U+10FFFF
    return n;
}

void safetext(const char *text, char *out, size_t size)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t used = 0;
    while (*p != 0 && used + 1 < size) {
        int n = *p >= 0x80 ? utf8length(p) : 1;
        if (n > 1 && used + static_cast<size_t>(n) < size) {
            memcpy(out + used, p, static_cast<size_t>(n));
            used += static_cast<size_t>(n);
            p += n;
        } else {
            out[used++] = *p >= 0x20 && *p != 0x7F && *p < 0x80 ? static_cast<char>(*p) : '?';
            p++;
        }
    }
    out[used] = 0;
}

void jsonstring(FILE *out, const char *text)
{
    fputc('"', out);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p != 0) {
        int n = *p >= 0x80 ? utf8length(p) : 1;
        if (p[0] == 0xC2 && p[1] >= 0x80 && p[1] < 0xA0) {
            fprintf(out, "\\u%04x", p[1]);  // a C1 control, escaped
            p += 2;
        } else if (n == 0) {
            fputs("\\ufffd", out);  // a byte that is no UTF-8: the replacement character
            p++;
        } else if (*p == '"' || *p == '\\') {
            fprintf(out, "\\%c", *p++);
        } else if (*p < 0x20 || *p == 0x7F) {
            fprintf(out, "\\u%04x", *p++);
        } else {
            fwrite(p, 1, static_cast<size_t>(n), out);
            p += n;
        }
    }
    fputc('"', out);
}

void grouped(unsigned long long n, char *text, size_t size)
{
    char digits[32];
    int length = snprintf(digits, sizeof digits, "%llu", n);
    size_t used = 0;
    for (int i = 0; i < length && used + 1 < size; i++) {
        if (i > 0 && (length - i) % 3 == 0 && used + 2 < size)
            text[used++] = ',';
        text[used++] = digits[i];
    }
    text[used] = 0;
}
