#pragma once

// Capabilities strings real monitors sent, as their owners quoted them in
// public bug reports (each with its source), plus the damage real replies
// show: cut off mid-way, binary noise. The parser's table test and the fuzz
// target's seeds both read them.

#include <string_view>

namespace qelmor::testing {

struct CapabilitiesFixture {
    std::string_view name;
    std::string_view source; // where the string was published
    std::string_view text;
};

inline constexpr CapabilitiesFixture kCapabilitiesFixtures[] = {
    {"viewsonic-vg2253", "https://github.com/ddccontrol/ddccontrol-db/issues/279",
     "(prot(monitor)type(LCD)model(VG2253)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 06 08 0B 0C 10 12 14(01 04 "
     "05 "
     "06 08 0B) 16 18 1A 52 60(01 0F 10 11) 62 87 8D(01 02) AC AE B2 B6 C6 C8 CA CC(01 02 03 04 05 06 07 09 "
     "0A "
     "0C 0D 16) D6(01 04 05) DF)mswhql(1)asset_eep(40)mccs_ver(2.2))"},
    // Nested value lists ("DC (00 (00 10 ...) 01 02 03)"), a space before a
    // list, a code listed twice (EE).
    {"hp-x24ih", "https://github.com/digitaltrails/vdu_controls/issues/15",
     "(prot(monitor)type(lcd)model(HP X24ih)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 0B 0C 10 12 14(02 03 "
     "04 "
     "05 08 09 0B 0C 0D ) 16 18 1A 52 60(0F 11 ) 6C 6E 70 86(01 02 05) 87(01 02 03 04 05 06 07) AA(01 02) AC "
     "AE "
     "B2 B6 C0 C6 C8 C9 CA(01 02) CC(01 02 03 04 05 06 08 0A 0D 14) D6(01 02 03 04 05) DA(00 02 ) DC (00 (00 "
     "10 "
     "13 14 15 17 1A 1D 1E ) 01 02 03) E0(02 (00 01 02) ) E1(02 (00 01) 03 (00 01 02 03 04 05 06 07) 04 (00 "
     "01) "
     "0F (00 01) 10 (00 01) 27 (02 03 04 05 07 ) ) DF E6(00 01) E7(00 01) E8(00 ( 01 02 03 ) 01 02 03 04 05 "
     "06 80 "
     "81 82 83 84 85 86 ) E9(00 01) EA(00 01) EB(00 (00 01 02 03 04 ) ) DE(00 (00 01 06 07 ) ) ED(00 01) "
     "EE(01 02 "
     "03) EE(01 02 03) F4(00 (00 01 02 03) 01 (00 01 02 03 04 05 06 07) 02 (00 01 02 03) 0A (00 01 05) 0B "
     "(00 01 "
     "02 03 04 05 06 07) 11 (00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F) )  "
     "FF)mswhql(1)asset_eep(40)mccs_"
     "ver(2.2))"},
    // No spaces between the codes.
    {"lg-19m38hb", "https://github.com/ddccontrol/ddccontrol-db/issues/78",
     "(prot(monitor)type(lcd)model(MP76)cmds(01 02 03 0C E3 F3)vcp(02030405080B0C101214(01 05 06 07 08 "
     "0B)1516"
     "181A4D4E4F5260(01 03 04)626C6E70878DACAEB6C0C6C8C9D6(01 04)DFE0E1E3(00 01 02 03 04 10 11 12 13 "
     "14)ECEFFD("
     "00 01)FE(00 01 02)F4F5F6F7F8F9FF)mswhql(1)mccs_ver(2.1))"},
    // No spaces in the value lists and the command list either.
    {"aoc-c24g2", "https://github.com/rockowitz/ddcutil/issues/398",
     "(prot(monitor)type(lcd)model(C24G2)cmds(010203070C4EF3E3)vcp(020405080B0C101214(010506080B)"
     "16181A6C6E70AC"
     "AEB6C0C6C8C9CA60(010F1112)CC(0102030405060708090A0B0D1214161E)D6(0104)DFDC(000B0C0D0E0F10)86(0205)628D("
     "01"
     "02)FF)mswhql(1)asset_eep(40)mccs_ver(2.2))"},
    // Segments in another order, a second vcp page, a nested gamma table.
    {"nec-lcd2090uxi", "https://github.com/rockowitz/ddcutil/issues/93",
     "(mccs_ver(2.0)type(LCD)vcp(02 04 05 06 08 0B 0C 10 12 14(01 02 04 06 07 08 0B) 16 18 1A 20 30 68(01 02 "
     "03 "
     "04 05 06 07 09) 6C 6E 70 87 8C 9B 9C 9D 9E 9F A0 AA B0 B6 DF E3 F4 F5(01 02 03 04 05 06 07 09) F6 FA "
     "FB FC "
     "FE FF)vcp_p02(12 13 14 15 16 17 18 19 33 36 38 39 40 41 42 50 51 52 54 56 57 5F 68(01 06 07 08 09 0A) "
     "6C "
     "6D 78 AF B0 B1 B2 B5 B6 B7 B8 B9 BD BE BF C2 CA D0 D1 D2 D3 D5 DB DD DF E4 E8 E9 EA EE EF F0 F1 F2 F3 "
     "F4 F5 "
     "F6 F7 F8 F9 FA FF)asset_eep(40)mpu_ver(1.00.19)cmds(01 02 03 07 0C C2 C4 C6 C8 F3)cmds_c2(04 05 06 07 "
     "08 09 "
     "0A 0B 11 12 13 14 15 18 19 1A "
     "1B)model(LCD2090UXi)mswhql(1)prot(monitor)c_tmp_ofst(BB8)gamma_table(size("
     "C00)r_ofs(0)g_ofs(400)b_ofs(800)))"},
    // The model's name without "model(": run into the next segment's name.
    {"msi-g274qpf-e2", "https://github.com/rockowitz/ddcutil/issues/567",
     "(prot(monitor)type(lcd)G274QPF E2cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 16 18 "
     "1A "
     "52 60( 11 12 0F 10) AA(01 02) AC AE B2 B6 C6 C8 C9 D6(05) DC(00 02 03 05 ) DF "
     "FD)mccs_ver(2.1)mswhql(1))"},
    // "model LCDPB287" without parentheses.
    {"lcdpb287", "https://github.com/rockowitz/ddcutil/issues/130",
     "(prot(monitor) type(LCD)model LCDPB287 cmds(01 02 03 07 0C F3) vcp(02 04 05 08 0B 0C 10 12 14(05 06 08 "
     "0B) "
     "16 18 1A 60(11 12 0F) 62 6C 6E 70 8D(01 02) A8 AC AE B6 C6 C8 C9 D6(01 04) DF) "
     "mccs_ver(2.1)asset_eep(32)"
     "mpu(01)mswhql(1))"},
    // Plainly wrong: only 02 listed, though the monitor takes brightness.
    {"kuycon-p27ub", "https://github.com/emoacht/Monitorian/issues/551",
     "(prot(monitor)type(LCD)model(RTK)cmds(01 02 03 07 0C E3 "
     "F3)vcp(02)mswhql(1)asset_eep(40)mccs_ver(2.2))"},
    // Binary noise instead of a string (the start of the bytes quoted).
    {"lg-ips226-noise", "https://github.com/rockowitz/ddcutil/issues/259",
     "O\xff\xff\x02\x01hX\xba\x1b\x01\xfd\x93\xb3\x83/7j`\x81\xcc\xc9\xe3\xe8"
     "C\x02[U\xff\xff\x02\x01hX\xba\x1b\x01"
     "\xfd\x93\xb3\x83/7j`\x81\xcc\xc9\xe3\xe8"
     "C\x02[{\xff\xff\x02\x01hX"},
    // The VG2253 reply cut off inside a value list, as a reply whose last
    // fragments were lost.
    {"viewsonic-vg2253-cut", "https://github.com/ddccontrol/ddccontrol-db/issues/279 (cut after 109 bytes)",
     "(prot(monitor)type(LCD)model(VG2253)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 06 08 0B 0C 10 12 14(01 04 "
     "05 "
     "06 0"},
    {"empty", "a monitor that answers the request with no text", ""},
};

} // namespace qelmor::testing
