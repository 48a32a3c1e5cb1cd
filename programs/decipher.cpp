// decipher: decrypt a block typed as 16 hexadecimal digits under a key typed the same way.
#include "dialogue.h"

int main()
{
    static const dialogue decipher = {
        "decipher",
        "*** PROGRAM DECIPHER ***",
        {hexfield, "Type ciphertext <16 hexadecimal characters [0..f] + ENTER>:", "Text hex:  ",
         nullptr, nullptr, "Text bin:   "},
        {hexfield, "Type Key <16 hexadecimal characters [0..f] + ENTER>:", "Key hex:  ", nullptr,
         nullptr, "Key bin:    "},
        "DeCiphering is running...",
        "DeCipher hex: ",
        "DeCipher bin: ",
        d_des,
        0,
        nullptr,
    };
    return rundialogue(&decipher);
}
