// Command numbers of the menus, tool bars and accelerators. Each command's
// QAction carries its number in its object name ("cmd_32772"), so that other
// parts of the program and the tests find it.
#pragma once

namespace cmd {
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;          // 開く（HTML/CSV）
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;        // 名前を付けて保存（プロジェクト）
constexpr int FileMru = 57616;           // 最近使ったファイル
constexpr int AppExit = 57665;
constexpr int EditUndo = 57643;
constexpr int EditRedo = 57644;          // やり直し
constexpr int EditCut = 57635;
constexpr int EditCopy = 57634;
constexpr int EditPaste = 57637;
constexpr int EditSelectAll = 57642;
constexpr int ViewToolBar = 59392;
constexpr int ViewStatusBar = 59393;
constexpr int AppAbout = 57664;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;

constexpr int ViewCsvList = 32772;       // CSVリストビュー
constexpr int ViewHtml = 32773;          // HTMLビュー
constexpr int FileOpenUrl = 32775;       // 開く &URL...
constexpr int Execute = 32777;           // 処理実行
constexpr int ProjectSettings = 32781;   // プロジェクト設定
constexpr int ViewIndex1 = 32783;        // 指数１出力 .. 32787 指数５出力
constexpr int FileOpenProject = 32797;   // 開く（プロジェクト）
constexpr int FileSaveOther = 32798;     // 名前を付けて保存（その他）
constexpr int WebBack = 32803;
constexpr int WebForward = 32804;
constexpr int WebRefresh = 32805;
constexpr int SupportPage = 32809;       // サポートホームページ
constexpr int UrlCombo = 32813;
constexpr int ViewFitRows = 32820;       // 行の高さを自動調整
constexpr int ViewCellMarks = 32821;     // 使用セルの色分け
constexpr int ExecuteDay = 32822;        // このページから一日分を実行
constexpr int ViewCharsetAuto = 32830;   // 文字コード → 自動
constexpr int ViewCharsetSjis = 32831;   // 文字コード → Shift_JIS
constexpr int ViewCharsetEuc = 32832;    // 文字コード → EUC-JP
constexpr int ViewCharsetUtf8 = 32833;   // 文字コード → UTF-8
constexpr int UpdateAndExecute = 1106;
}  // namespace cmd
