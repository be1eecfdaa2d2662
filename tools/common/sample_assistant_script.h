#pragma once
// The sample game's assistant script: the server script the sample road sends (2171). Its
// process starts when the script arrives and keeps going, ten frames a step: while the assistant
// fights (native 500, Alt+P), it keeps buffs up and cures (515), drinks the sample potion below
// 30% of the hit points (703 on the player's own id), and takes the nearest enemy (680) with the
// sample skill (652: magic 1, level 3) and an attack order (651). Assembled by scriptasm.

namespace sampleassistant {

inline constexpr const char* kScript =
    ".vars 2\n"
    ".func gsCallProcess 4 0\n"
    "top:\n"
    "    push 0\n"
    "    native 500 1 1\n"
    "    jz rest\n"
    "    native 515 0 1\n"
    "    drop\n"
    // A potion below 30% of the maximum (none while the maximum is 0).
    "    push 1\n"
    "    native 605 1 1\n"
    "    jz fight\n"
    "    push 0\n"
    "    native 605 1 1\n"
    "    push 100\n"
    "    mul\n"
    "    push 1\n"
    "    native 605 1 1\n"
    "    div\n"
    "    push 30\n"
    "    lt\n"
    "    jz fight\n"
    "    push 1010\n"
    "    native 602 0 1\n"
    "    native 684 1 1\n"
    "    push 0\n"
    "    push 0\n"
    "    native 703 4 1\n"
    "    drop\n"
    "fight:\n"
    "    push 0\n"
    "    native 680 1 1\n"
    "    storev 0\n"
    "    pushv 0\n"
    "    jz rest\n"
    "    pushv 0\n"
    "    native 684 1 1\n"
    "    storev 1\n"
    "    push 1\n"
    "    push 3\n"
    "    pushv 1\n"
    "    push 0\n"
    "    push 0\n"
    "    native 652 5 1\n"
    "    drop\n"
    "    pushv 1\n"
    "    native 651 1 0\n"
    "rest:\n"
    "    push 10\n"
    "    wait\n"
    "    jmp top\n";

}  // namespace sampleassistant
