// txtenc: encrypt 8 typed characters under a key of 8 typed characters.
#include "dialogue.h"

int main()
{
    static const dialogue txtenc = {
        "txtenc",
        "*** PROGRAM TXTENC ***",
        {asciifield, "Type plaintext <8 ASCII characters + ENTER>:", "Text ascii: ", "Text hex:   ",
         " ", "Text bin:   "},
        {asciifield, "Type Key <8 ASCII characters + ENTER>:", "Key ascii: ", "Key hex:   ", " ",
         "Key bin:   "},
        "Ciphering is running...",
        "Cipher hex: ",
        "Cipher bin: ",
        des,
        0,
        nullptr,
    };
    return rundialogue(&txtenc);
}
