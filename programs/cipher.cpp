// cipher: encrypt a block typed as 16 hexadecimal digits under a key typed the same way.
#include "dialogue.h"

int main()
{
    static const dialogue cipher = {
        "cipher",
        "*** PROGRAM CIPHER ***",
        {"Type plaintext <16 hexadecimal characters [0..f] + ENTER>:", "Text hex: ", nullptr,
         "Text bin:   "},
        {"Type Key <16 hexadecimal characters [0..f] + ENTER>:", "Key hex: ", nullptr,
         "Key bin:    "},
        "Ciphering is running...",
        "Cipher hex: ",
        "Cipher bin: ",
        des,
        0,
    };
    return rundialogue(&cipher);
}
