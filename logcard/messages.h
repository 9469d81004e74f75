// Every text that logcard writes, as Shift JIS bytes; the readable text stands
// beside each.
#pragma once

#include "cardfile/tool_messages.h"  // the texts both card tools write

namespace logcard {

// "logcard Version 1.3β - BBS log to card converter\n"  (banner line, also the usage text's second line)
inline constexpr char kBanner[] = "logcard Version 1.3\x83\xc0 - BBS log to card converter\n";
// "\n\tぺるくす（ mmm 使用 ）のログを\n"
inline constexpr char kUsage1[] = "\n\t\x82\xd8\x82\xe9\x82\xad\x82\xb7\x81i mmm \x8eg\x97p \x81j\x82\xcc\x83\x8d\x83O\x82\xf0\n";
// "\n\t\t「知子の情報」の連続登録ファイルへ変換します\n\n"
inline constexpr char kUsage2[] = "\n\t\t\x81u\x92m\x8eq\x82\xcc\x8f\xee\x95\xf1\x81v\x82\xcc\x98" "A\x91\xb1\x93o\x98^\x83t\x83@\x83" "C\x83\x8b\x82\xd6\x95\xcf\x8a\xb7\x82\xb5\x82\xdc\x82\xb7\n\n";
// "\t使用法:\n"
inline constexpr char kUsage3[] = "\t\x8eg\x97p\x96@:\n";
// "\t\tA>logcard ログファイル 出力ファイル\n"
inline constexpr char kUsage4[] = "\t\tA>logcard \x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\n";
// "\t\t [/K]  …  /K索引１ /K索引２ 追加索引は１０件まで \n"
inline constexpr char kUsage5[] = "\t\t [/K]  \x81" "c  /K\x8d\xf5\x88\xf8\x82P /K\x8d\xf5\x88\xf8\x82Q \x92\xc7\x89\xc1\x8d\xf5\x88\xf8\x82\xcd\x82P\x82O\x8c\x8f\x82\xdc\x82\xc5 \n";
// "\t\t [/W]  …  桁数 \n"
inline constexpr char kUsage6[] = "\t\t [/W]  \x81" "c  \x8c\x85\x90\x94 \n";
// "\t\t [/I]  …  ベースノートのタイトルからハイパー検索\n"
inline constexpr char kUsage7[] = "\t\t [/I]  \x81" "c  \x83x\x81[\x83X\x83m\x81[\x83g\x82\xcc\x83^\x83" "C\x83g\x83\x8b\x82\xa9\x82\xe7\x83n\x83" "C\x83p\x81[\x8c\x9f\x8d\xf5\n";
// "\t\t [/D]  …  Title、SubjectからTAB CODEを除去\n\n"
inline constexpr char kUsage8[] = "\t\t [/D]  \x81" "c  Title\x81" "ASubject\x82\xa9\x82\xe7TAB CODE\x82\xf0\x8f\x9c\x8b\x8e\n\n";
// "\t\t [/N]  …  Subject のない BBS 用\n"
inline constexpr char kUsage9[] = "\t\t [/N]  \x81" "c  Subject \x82\xcc\x82\xc8\x82\xa2 BBS \x97p\n";
// "\t\t [/M]  …  For mash\n"
inline constexpr char kUsage10[] = "\t\t [/M]  \x81" "c  For mash\n";
// The lines that --help adds to the usage text, for the options it leaves out.
// "\t\t [/H]  …  /Hハンドル一覧ファイル\n"
inline constexpr char kHelpHandleList[] = "\t\t [/H]  \x81" "c  /H\x83n\x83\x93\x83h\x83\x8b\x88\xea\x97\x97\x83t\x83@\x83" "C\x83\x8b\n";
// "\t\t [/B]  …  /B会議室一覧ファイル\n"
inline constexpr char kHelpForumList[] = "\t\t [/B]  \x81" "c  /B\x89\xef\x8b" "c\x8e\xba\x88\xea\x97\x97\x83t\x83@\x83" "C\x83\x8b\n";
// "\t\t [/?]  …  この説明\n"
inline constexpr char kHelpUsage[] = "\t\t [/?]  \x81" "c  \x82\xb1\x82\xcc\x90\xe0\x96\xbe\n";
// "1.3β", the banner's version, for --version.
inline constexpr char kVersion[] = "1.3\x83\xc0";
// At a terminal, in place of the marks: "\r処理中 メッセージ %d 個  メール %d 個",
// then "  %d%%" (the share of the log read) when the log is a regular file.
inline constexpr char kStatusLine[] =
    "\r\x8f\x88\x97\x9d\x92\x86 \x83\x81\x83" "b\x83Z\x81[\x83W %d \x8c\xc2  \x83\x81\x81[\x83\x8b %d \x8c\xc2";
inline constexpr char kStatusShare[] = "  %d%%";
// "\n%4d 個のメッセージを処理しました。\n"
inline constexpr char kMessageSummary[] = "\n%4d \x8c\xc2\x82\xcc\x83\x81\x83" "b\x83Z\x81[\x83W\x82\xf0\x8f\x88\x97\x9d\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\n";
// "\n%4d 個のメール　　を処理しました。\n\n"  (two full-width spaces)
inline constexpr char kMailSummary[] = "\n%4d \x8c\xc2\x82\xcc\x83\x81\x81[\x83\x8b\x81@\x81@\x82\xf0\x8f\x88\x97\x9d\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\n\n";
// The keyword lines "#K<value>＠<name>\n": "#K", then the value, then these.
inline constexpr char kKeyStart[] = "#K";
// "＠会議室\n"
inline constexpr char kForumNameKey[] = "\x81\x97\x89\xef\x8b" "c\x8e\xba\n";
// "＠BAS\n" (the value in four digits, zeros in front)
inline constexpr char kBasKey[] = "\x81\x97" "BAS\n";
// "＠RES\n" (the value in four digits, zeros in front)
inline constexpr char kResKey[] = "\x81\x97RES\n";
// "＠JUMP\n"
inline constexpr char kJumpKey[] = "\x81\x97JUMP\n";
// "＠TITLE\n"
inline constexpr char kTitleKey[] = "\x81\x97TITLE\n";
// "＠SUBJECT\n"
inline constexpr char kSubjectKey[] = "\x81\x97SUBJECT\n";
// "＠ID\n"
inline constexpr char kIdKey[] = "\x81\x97ID\n";
// "＠HANDLE\n"
inline constexpr char kHandleKey[] = "\x81\x97HANDLE\n";
// "#KMAIL＠JUMP\n"
inline constexpr char kMailJumpKey[] = "#KMAIL\x81\x97JUMP\n";
// "Title: ▼%s▲\n"
inline constexpr char kHyperTitle[] = "Title: \x81\xa5%s\x81\xa3\n";
// "発信人"
inline constexpr char kLabelledMailPrefix[] = "\x94\xad\x90M\x90l";
// "受信しますか"
inline constexpr char kReceivePrompt[] = "\x8e\xf3\x90M\x82\xb5\x82\xdc\x82\xb7\x82\xa9";

// The perror-form message of a list that cannot be read; the others are
// those of both card tools.
inline constexpr char kCantOpenOption[] = "Can't open Option file";
// A UTF-8 list with a character that Shift JIS cannot write: the list's name and line.
inline constexpr char kNoShiftJisForm[] = "Can't open Option file: %s line %zu: no Shift JIS form\n";

}  // namespace logcard
