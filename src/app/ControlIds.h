// Control numbers of the dialogs and ids of the window's bars, panes and grid.
// Each control carries its number in its object name ("1005", "toolbar_128"),
// so that other parts of the program and the tests find it; the numbers are
// the same in every version of the program and never change.
#pragma once

#include <QString>

namespace ctl {

// The buttons that close a dialog; a dialog closed by one reports its number.
constexpr int Ok = 1;
constexpr int Cancel = 2;

// "プロジェクト設定" (the dialog window is named 131).
namespace settings {
constexpr int Dialog = 131;
constexpr int DesignateDate = 1001;        // 日付指定
constexpr int Year = 1005;
constexpr int Month = 1007;
constexpr int Day = 1009;
constexpr int DesignateCourse = 1002;      // 競馬場指定
constexpr int Course = 1011;
constexpr int UseKaiNichi = 1113;          // 回次日次使用
constexpr int DesignateKai = 1114;         // 回次指定
constexpr int Kai = 1115;
constexpr int DesignateNichi = 1123;       // 日次指定
constexpr int Nichi = 1116;
constexpr int DesignateRaceNumber = 1003;  // レース番号指定
constexpr int RaceNumber = 1014;
constexpr int DesignateHorses = 1004;      // 馬番指定
constexpr int HorseFrom = 1017;
constexpr int HorseTo = 1019;
constexpr int AutoDetect = 1136;           // 自動検出, a button of our own
constexpr int HorseMulti = 1078;           // 馬番: several numbers in a cell
constexpr int HorseDelim = 1094;
constexpr int HorseOrdinal = 1095;
// The five index rows, 指数１ to 指数５.
constexpr int IndexCheck[] = {1066, 1067, 1068, 1069, 1070};
constexpr int IndexDesignate[] = {1020, 1022, 1024, 1033, 1036};    // 指数ｎ指定
constexpr int IndexOutput[] = {1026, 1027, 1028, 1035, 1038};       // 指数ｎの出力ファイル指定
constexpr int IndexNumber[] = {1124, 1126, 1128, 1130, 1132};       // 数値
constexpr int IndexSymbol[] = {1125, 1127, 1129, 1131, 1133};       // 記号
constexpr int IndexMulti[] = {1079, 1080, 1081, 1082, 1083};
constexpr int IndexDelim[] = {1096, 1098, 1100, 1101, 1102};
constexpr int IndexOrdinal[] = {1097, 1099, 1103, 1104, 1105};
constexpr int RaceSingle = 1029;           // 単一レース
constexpr int RaceMulti = 1030;            // 複数レース
constexpr int CourseSingle = 1031;         // 単一競馬場
constexpr int CourseMulti = 1032;          // 複数競馬場
constexpr int CellBreakKeep = 1075;        // セル内改行文字の変換: 無
constexpr int CellBreakReplace = 1076;     // 有
constexpr int CellBreakChar = 1077;
constexpr int ReadingClassic = 1134;       // 読み取り方式: 従来
constexpr int ReadingExtended = 1135;      // 拡張
constexpr int ReplaceRaces = 1137;         // 同じレースの行を置き換える, an option of our own
constexpr int UpdateProject = 1074;        // プロジェクトの更新
constexpr int UpdateAndExecute = 1106;     // プロジェクトの更新と処理実行
constexpr int ClearProject = 1107;         // プロジェクトのクリア
}  // namespace settings

// "出力ファイル仕様を設定する" (the dialog window is named 141).
namespace output {
constexpr int Dialog = 141;
constexpr int Folder = 1067;
constexpr int BrowseFolder = 1072;
constexpr int PerDay = 1068;               // ファイルを日単位で分割出力する
constexpr int DayTemplate = 1069;
constexpr int Single = 1070;               // ファイルをひとつにまとめる
constexpr int SingleName = 1071;
constexpr int BrowseFile = 1073;
// The six save formats, race identifier layouts 1 to 6.
constexpr int Format[] = {1117, 1118, 1119, 1120, 1121, 1122};
}  // namespace output

// "開く &URL...".
namespace address {
constexpr int Url = 1000;
}  // namespace address

// The main window's bars, the lock-key panes of its status bar and the CSV
// list's grid.
constexpr int MainToolBar = 128;
constexpr int UrlBar = 171;
constexpr int PaneCaps = 59137;
constexpr int PaneNum = 59138;
constexpr int PaneScroll = 59139;
constexpr int CsvGrid = 100;

// The object names these numbers are found by.
inline QString ControlName(int id) { return QString::number(id); }
inline QString CommandName(int id) { return QStringLiteral("cmd_%1").arg(id); }
inline QString ToolBarName(int id) { return QStringLiteral("toolbar_%1").arg(id); }
inline QString PaneName(int id) { return QStringLiteral("pane_%1").arg(id); }
inline QString ComboName(int id) { return QStringLiteral("combo_%1").arg(id); }
inline QString GridName(int id) { return QStringLiteral("grid_%1").arg(id); }

}  // namespace ctl
