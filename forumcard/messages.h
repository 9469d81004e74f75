// Every text forumcard writes: its messages on the standard error stream and
// the fixed lines of its cards. Japanese texts are Shift JIS bytes; the
// readable text stands beside each.
#pragma once

#include "cardfile/tool_messages.h"  // the texts both card tools write

namespace forumcard {

namespace forumcard_text {

inline constexpr char kBanner[] =
    "forumcard Version 0.3 Title cards from the forum index pages of a log\n";
inline constexpr char kVersion[] = "0.3";  // the banner's, for --version

// The usage text, in the order written; the banner line comes second.
inline constexpr char kUsageHead[] = "\n";
inline constexpr char kUsageAfterBanner[] = "\n";
inline constexpr char kUsage1[] = "\n\t\x82\x8c\x82\x8f\x82\x87\x82\x83\x82\x81\x82\x92\x82\x84\x97p\x82\xc9\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b\x82\xa9\x82\xe7\n";  // "\n\tｌｏｇｃａｒｄ用にログファイルから\n"
inline constexpr char kUsage2[] = "\n\t\t\x89\xef\x8b" "c\x8e\xba\x83^\x83" "C\x83g\x83\x8b\x82\xcc\x98" "A\x91\xb1\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x82\xc2\x82\xad\x82\xe8\x82\xdc\x82\xb7\x81" "B\n\n";  // "\n\t\t会議室タイトルの連続ファイルをつくります。\n\n"
inline constexpr char kUsage3[] = "\t\x8eg\x97p\x96@:\n\n";  // "\t使用法:\n\n"
inline constexpr char kUsage4[] = "\t\tA>forumcard \x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\n\n";  // "\t\tA>forumcard ログファイル 出力ファイル\n\n"
inline constexpr char kUsage5[] = "\t\t /W\x8c\x85\x90\x94\n";  // "\t\t /W桁数\n"
inline constexpr char kUsage6[] = "\t\t /I\n";  // "\t\t /I\n"
inline constexpr char kUsage7[] = "\t\t /K\x8d\xf5\x88\xf8\x82P /K\x8d\xf5\x88\xf8\x82Q...\n\n";  // "\t\t /K索引１ /K索引２...\n\n"
inline constexpr char kUsage8[] = "\t\t [/K]  \x81" "c  \x92\xc7\x89\xc1\x8d\xf5\x88\xf8\x82\xcd\x82P\x82O\x8c\x8f\x82\xdc\x82\xc5 \n";  // "\t\t [/K]  …  追加索引は１０件まで \n"
inline constexpr char kUsage9[] = "\t\t [/W]  \x81" "c  \x8c\x85\x90\x94 \n";  // "\t\t [/W]  …  桁数 \n"
inline constexpr char kUsage10[] = "\t\t [/I]  \x81" "c  \x89\xef\x8b" "c\x8e\xba\x82\xcc\x83^\x83" "C\x83g\x83\x8b\x82\xa9\x82\xe7\x83n\x83" "C\x83p\x81[\x8c\x9f\x8d\xf5\n";  // "\t\t [/I]  …  会議室のタイトルからハイパー検索\n"




// Card lines, in the pieces that go around a title or a forum code.
inline constexpr char kUntitledLine[] = "#T\n";
inline constexpr char kTitleLineStart[] = "#T";  // "#T<title>\n"
inline constexpr char kLineEnd[] = "\n";
inline constexpr char kFieldLine[] = "#F\n";
inline constexpr char kForumCodeKeyStart[] = "#K";  // "#K<forum code>＠JUMP\n"
inline constexpr char kForumCodeKeyEnd[] = "\x81\x97JUMP\n";  // "＠JUMP\n"
inline constexpr char kBaseNoteKeyStart[] = "#K0000";  // "#K0000<letter>＠BAS\n"
inline constexpr char kBaseNoteKeyEnd[] = "\x81\x97" "BAS\n";  // "＠BAS\n"
inline constexpr char kReplyKeyword[] = "#K00000\x81\x97RES\n";  // "#K00000＠RES\n"
inline constexpr char kEmptyLine[] = "\n";
inline constexpr char kTitleBodyStart[] = "    ";  // "    <title>\n"
// "        ▼<forum code>＠JUMP,0000▲   ▼<forum code>＠JUMP▲\n"
inline constexpr char kHyperSearchStart[] = "        \x81\xa5";  // "        ▼"
inline constexpr char kHyperSearchMiddle[] = "\x81\x97JUMP,0000\x81\xa3   \x81\xa5";  // "＠JUMP,0000▲   ▼"
inline constexpr char kHyperSearchEnd[] = "\x81\x97JUMP\x81\xa3\n";  // "＠JUMP▲\n"

}  // namespace forumcard_text

}  // namespace forumcard
