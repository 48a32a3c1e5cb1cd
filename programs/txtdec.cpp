// txtdec: decrypt a block typed as 16 hexadecimal digits under a key of 8 typed
// characters, and show the result as characters too.
#include "dialogue.h"

int main()
{
    static const dialogue txtdec = {
        "txtdec",
        "*** PROGRAM TXTDEC ***",
        {hexfield, "Type ciphertext <16 hexadecimal characters [0..f] + ENTER>:", "Text hex:  ",
         nullptr, nullptr, "Text bin:   "},
        {asciifield, "Type Key <8 ASCII characters + ENTER>:", "Key ascii: ", "Key hex:    ", "",
         "Key bin:    "},
        "DeCiphering is running...",
        "DeCipher hex: ",
        "DeCipher bin: ",
        d_des,
        1,
        nullptr,
    };
    return rundialogue(&txtdec);
}
