// Every text notepick writes to the standard error stream, as Shift JIS bytes.
#pragma once

namespace notepick {

inline constexpr char kBanner[] = "notepick Version 0.1 (collects the base notes of BBS logs)\n";
inline constexpr char kVersion[] = "0.1";  // the banner's, for --version

inline constexpr char kUsageIntro[] =  // "\n\tLog fileからBase Noteを抜き出します。\n\n"
    "\n\tLog file\x82\xa9\x82\xe7" "Base Note\x82\xf0\x94\xb2\x82\xab\x8fo\x82\xb5\x82\xdc\x82\xb7"
    "\x81" "B\n\n";
inline constexpr char kUsageHeading[] = "\t\x8eg\x97p\x96@:\n\n";  // "\t使用法:\n\n"
inline constexpr char kUsageCommand[] =  // "\t\tA>notepick ログファイル [ログファイル...] 出力ファイル\n\n"
    "\t\tA>notepick \x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b [\x83\x8d\x83O\x83t\x83@\x83"
    "C\x83\x8b...] \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\n\n";
inline constexpr char kUsageLogs[] =  // "\t\t [ログファイル]  …  1つ以上複数指定(Wild Card OK) \n"
    "\t\t [\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b]  \x81" "c  1\x82\xc2\x88\xc8\x8f\xe3\x95\xa1"
    "\x90\x94\x8ew\x92\xe8(Wild Card OK) \n";
inline constexpr char kUsageOutput[] =  // "\t\t 出力ファイル    …  必ず指定(ログファイルと同名でも可）\n"
    "\t\t \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b    \x81" "c  \x95K\x82\xb8\x8ew\x92\xe8(\x83\x8d"
    "\x83O\x83t\x83@\x83" "C\x83\x8b\x82\xc6\x93\xaf\x96\xbc\x82\xc5\x82\xe0\x89\xc2\x81j\n";

inline constexpr char kNotEnoughMemory[] = "not enough memory";    // with "%s\n"
inline constexpr char kNoMemoryForSort[] = "Not Enough Memory\n";
inline constexpr char kCannotOpen[] = "Error :Can't Open %s \n";
inline constexpr char kCannotRead[] = "Error :Can't Read %s \n";
inline constexpr char kCannotUpdate[] = "Error :Can't Update %s \n";
inline constexpr char kNotBaseNoteFile[] = "Error :%s is not a base-note file \n";  // the output, untouched
inline constexpr char kNoTempName[] = "Error :Can't Makan %s \n";  // with "(null)"

// Once, at a terminal, before a run waits for the lock of its output.
inline constexpr char kWaitingForLock[] = "%s: waiting for another notepick run\n";
inline constexpr char kProgressStart[] = "%s ";
inline constexpr char kNoteMark[] = ">";  // one per note, at its marker line
inline constexpr char kFoundCount[] = " %d \x8c\x8f\x94\xad\x8c\xa9\n";  // " %d 件発見\n"
// At a terminal, in place of the progress line: "\r%s %d 件" with " %d%%" (the
// share read, for a regular file) while a log is scanned, and at its end
// "\r%s %d 件発見" and an erase to the line's end.
inline constexpr char kScanStatus[] = "\r%s %d \x8c\x8f";
inline constexpr char kScanShare[] = " %d%%";
inline constexpr char kScanFound[] = "\r%s %d \x8c\x8f\x94\xad\x8c\xa9\x1b[K\n";
inline constexpr char kSorting[] =  // "ソート中です。\n"
    "\x83\\\x81[\x83g\x92\x86\x82\xc5\x82\xb7\x81" "B\n";
inline constexpr char kRemovingDuplicates[] =  // "重複BaseNoteを削除します。\n"
    "\x8f" "d\x95\xa1" "BaseNote\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x81" "B\n";
inline constexpr char kUpdated[] =  // "%sを更新しました。\n"
    "%s\x82\xf0\x8dX\x90V\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\n";

}  // namespace notepick
