// Why an attack was not made, or did not find the whole key: the codes the attacks give
// and the reports put into words.
#ifndef DES_ATTACK_REASONS_H
#define DES_ATTACK_REASONS_H

// Why no attack was made on the tables.
enum attackreason {
    attackmade,               // it was made
    ipnotpermutation,         // IP is no permutation: plaintexts are chosen and read through it
    ipinversenotpermutation,  // inverse IP is none: ciphertexts are read through it
    pnotpermutation,          // P is none: the S-box outputs are read through it
    searchbudgetspent,        // the search for characteristics or approximations ran out
    nothingreachesrounds,     // no characteristic or approximation of the S-boxes reaches them
    countedboxesaffine,       // the S-boxes whose key bits the characteristics count are affine
    toomanytexts,             // more pairs or texts needed than the program makes
};

// Why the whole key was not found.
enum keymissreason {
    keynotmissed,    // it was found, or no attack was made
    beyondlimit,     // the key search it needs is beyond the limit: not run
    limitreached,    // the limit was reached before a key mapped the text
    nocombination,   // no combination of the leading candidates gave a key that maps it
    notaffine,       // the text contradicts the affine form: the cipher is not affine
    solvedkeyfails,  // the key solved for does not encrypt one more text alike
};

#endif
