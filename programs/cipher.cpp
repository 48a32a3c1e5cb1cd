// cipher: encrypt a block typed as 16 hexadecimal digits under a key typed the same way.
#include "dialogue.h"

int main()
{
    static const dialogue cipher = {
        "cipher",
        "*** PROGRAM CIPHER ***",
        {hexfield, "Type plaintext <16 hexadecimal characters [0..f] + ENTER>:", "Text hex: ",
         nullptr, nullptr, "Text bin:   "},
        {hexfield, "Type Key <16 hexadecimal characters [0..f] + ENTER>:", "Key hex: ", nullptr,
         nullptr, "Key bin:    "},
        "Ciphering is running...",
        "Cipher hex: ",
        "Cipher bin: ",
        des,
        0,
        nullptr,
    };
    return rundialogue(&cipher);
}
