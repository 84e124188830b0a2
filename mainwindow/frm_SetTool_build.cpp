// Widget tree of the main window: tool bars, printer panel, pages, settings tabs, menus and panels.
#include "mainwindow/frm_SetTool.h"
#include "tools/raw_command_page.h"
#include "mainwindow/FrameDownFirmwareOta.h"
#include "transfer/frame_down_font_lib.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Spacing inside groups and between them, pixels.
constexpr int kGap = 6;

// The parent owns the new widget and deletes it. The object name is the handle for later lookups:
// BuildBasicPage asks for "tabComSet" and "btnGet" by name, and BuildConfigPage finds its optional
// tabs the same way. Renaming a widget here therefore breaks such a lookup at run time, not at
// compile time. T needs a constructor that takes just the parent.
template <typename T> T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The label starts without text; like the buttons and groups below it gets a name here, and its
// wording has to be set by name or pointer afterwards.
QLabel* label(QWidget* parent, const char* name)
{
    return make<QLabel>(parent, name);
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = make<QPushButton>(parent, name);
    // Push buttons inside a dialog are auto-default unless told otherwise, and Enter would then
    // press one; switching it off keeps the behaviour the same wherever the button is placed.
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = make<QComboBox>(parent, name);
    // The width hint comes from the minimum contents length and not from the longest item, so a
    // long model or file name in the list cannot widen the layout. Six characters is the default
    // here; callers that need another width set it again, such as cbbPortType with 4 and ComboBox1
    // with 14.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    return make<QLineEdit>(parent, name);
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    // Read-only instead of disabled: the user can still select and copy the text, while code
    // changes it through setText as usual.
    auto* e = edit(parent, name);
    e->setReadOnly(true);
    return e;
}

QGroupBox* group(QWidget* parent, const char* name)
{
    return make<QGroupBox>(parent, name);
}

QProgressBar* progress(QWidget* parent, const char* name)
{
    auto* p = make<QProgressBar>(parent, name);
    // The percentage text is switched off and the height capped at 16 pixels, so the bar stays a
    // thin strip; wording about the progress belongs in a label beside it.
    p->setTextVisible(false);
    p->setMaximumHeight(16);
    return p;
}

// A page of the tool bar: a plain panel without an outer bevel.
QFrame* page(QWidget* parent, const char* name)
{
    auto* f = make<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// A scroll box holding a content widget laid out top-down.
QScrollArea* scrollBox(QWidget* parent, const char* name, QVBoxLayout** contentLayout)
{
    // Returns the scroll area, not the content; rows go into the layout handed back through
    // contentLayout. The content widget is named after the area, so "sboxTest" gives
    // "sboxTest_Content".
    auto* area = make<QScrollArea>(parent, name);
    // Lets the content grow with the area. Without it the content would keep its own size and rows
    // with a stretch would not use the free width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(area);
    content->setObjectName(QLatin1String(name) + QStringLiteral("_Content"));
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(kGap, kGap, kGap, kGap);
    v->setSpacing(kGap);
    // The layout is already on the content at this point, because a widget whose layout comes
    // after setWidget may stay invisible. The area owns the content from here on.
    area->setWidget(content);
    // Callers that pass nullptr, such as the one for "sboxDPL", can still reach the layout later
    // through the content widget.
    if (contentLayout != nullptr)
        *contentLayout = v;
    return area;
}

// A tab page of stbSS.
QWidget* tab(QTabWidget* tabs, const char* name)
{
    // The tab is added with an empty title, and its position is the order of the calls. The page's
    // object name, not its index or title, identifies it.
    auto* w = new QWidget(tabs);
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, QString());
    return w;
}

} // namespace

// Builds the whole widget tree once: tool bars on top, the printer panel and the page stack below,
// then the two panels that float over them, and the menus last. The builders create their panels
// as children of the window, so lookups by name already work while a page is still being filled.
void TfrmSetTool::BuildWindow()
{
    setObjectName(QStringLiteral("frmSetTool"));
    // Single border: minimise and close only (the debug extras make it sizeable).
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    // The window takes ownership of the central widget. Panels returned by the builders start as
    // children of the window and move under this widget when its layout receives them.
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(kGap, kGap, kGap, kGap);
    v->setSpacing(kGap);

    v->addWidget(BuildToolBars());

    // This inner layout has no parent yet; the widgets put into it are moved under the central
    // widget when addLayout nests it below.
    auto* body = new QHBoxLayout;
    body->setSpacing(kGap);
    // Stretch 0 against 1 for the page stack: the printer panel keeps its fixed width and the
    // pages take whatever width is left.
    body->addWidget(BuildPrinterPanel(), 0);

    pages_ = make<QStackedWidget>(central, "pnlPages");
    // Stack positions follow these calls and differ from the tool button order at the end: the
    // system page is index 6 and the font-library frame index 7, while btnT_DownFontLib is button
    // 6 and btnT_System button 7. A button's index can therefore not serve as a page index.
    pages_->addWidget(BuildConfigPage());
    pages_->addWidget(BuildFontPage());
    pages_->addWidget(BuildFilesPage());
    pages_->addWidget(BuildTestPage());
    pages_->addWidget(BuildCommandPage());
    pages_->addWidget(BuildDfuPage());
    pages_->addWidget(BuildSystemPage());
    // The font-library frame takes the place of a page.
    auto* fontLib = new TfraDownFontLib(pages_);
    pages_->addWidget(fontLib);
    // The stack owns the frame; this member is a second way to reach it.
    FraDownFontLib = fontLib;
    body->addWidget(pages_, 1);
    v->addLayout(body, 1);

    // Busy panel: laid over the window while the window talks to the printer (shown by the global
    // state object's busy panel routine).
    auto* waiting = label(this, "pnlWaiting");
    // The label is in no layout and was created after the central widget, so it lies above it. Its
    // place and width are not set here and have to be given when it is shown.
    waiting->setAlignment(Qt::AlignCenter);
    waiting->setFrameShape(QFrame::Panel);
    waiting->setFrameShadow(QFrame::Raised);
    // Child widgets do not paint a background of their own by default; without this the controls
    // underneath would show through the message.
    waiting->setAutoFillBackground(true);
    // The height is fixed, so a long message wraps within 48 pixels and is cut off beyond that
    // instead of growing the panel.
    waiting->setFixedHeight(48);
    waiting->setWordWrap(true);
    waiting->hide();

    // Reading panel: caption and progress of a read of all settings, laid over the settings page.
    auto* reading = make<QFrame>(this, "pnlReading");
    // Like the busy label this frame floats outside the layouts, so it needs its own background
    // and an explicit size, set below.
    reading->setFrameShape(QFrame::Panel);
    reading->setFrameShadow(QFrame::Raised);
    reading->setAutoFillBackground(true);
    auto* rv = new QVBoxLayout(reading);
    auto* readingCaption = label(reading, "pnlReading_Caption");
    readingCaption->setAlignment(Qt::AlignCenter);
    rv->addWidget(readingCaption);
    rv->addWidget(progress(reading, "pgbReading"));
    // The read's Cancel: the one control left enabled while a read runs (its caption is set as it starts).
    auto* readCancel = button(reading, "btnReadCancel");
    // The window is the context object of the connection, so the connection ends with the window.
    // This path goes through CancelReading; closing the window goes through StopReading in the
    // close event filter instead.
    connect(readCancel, &QAbstractButton::clicked, this, [this] { CancelReading(); });
    rv->addWidget(readCancel, 0, Qt::AlignHCenter);
    // No outer layout sizes the frame, hence the explicit size; its inner layout shares the 104
    // pixels between caption, bar and button.
    reading->resize(360, 104);
    reading->hide();

    BuildMenus();
}

// Creates two rows for the same eight pages: checkable picture buttons in toolButtons_ and plain
// buttons in secondRow_. The second row starts hidden, so the first is the one shown until the
// window switches them.
QWidget* TfrmSetTool::BuildToolBars()
{
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("pnlToolBars"));
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Both name lists run in the same page order, so toolButtons_[i] and secondRow_[i] belong to
    // the same page. An entry added or moved in one list needs the same change in the other and in
    // the picture table of ApplyToolButtonIcons.
    static const char* const kFirstRow[] = {"btnT_Config", "btnT_Fonts",       "btnT_Files", "btnT_Test",
                                            "btnT_CT",     "btnT_DFU", "btnT_DownFontLib", "btnT_System"};
    static const char* const kSecondRow[] = {"btnT2_Config", "btnT2_Fonts",       "btnT2_Files",
                                             "btnT2_Test",   "btnT2_CT",          "btnT2_DFU",
                                             "btnT2_DownFontLib", "btnT2_System"};

    // First row: tool buttons with a picture above the caption; exactly one is down.
    auto* tlb = make<QFrame>(holder, "tlbUtility");
    tlb->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(tlb);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(2);
    for (const char* name : kFirstRow) {
        auto* b = make<QToolButton>(tlb, name);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Checkable lets the current page's button stay down. Nothing in this method makes the row
        // exclusive, so keeping a single button down is up to the code that works with
        // toolButtons_.
        b->setCheckable(true);
        b->setIconSize(QSize(32, 32));
        b->setMinimumWidth(72);
        h->addWidget(b);
        toolButtons_ << b;
    }
    // The stretch keeps the buttons at the left edge and pushes the memory label to the right one.
    h->addStretch(1);
    // Free and used printer memory, shown after a space query.
    auto* space = label(tlb, "lblSpace");
    space->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(space);
    v->addWidget(tlb);
    // Has to follow the loop above: with toolButtons_ still empty it would do nothing and the
    // buttons would stay without pictures.
    ApplyToolButtonIcons();

    // Second row: plain buttons, one pixel apart, used by languages with long words.
    auto* row2 = make<QFrame>(holder, "pnlUtility");
    auto* h2 = new QHBoxLayout(row2);
    h2->setContentsMargins(0, 0, 0, 0);
    h2->setSpacing(1);
    for (const char* name : kSecondRow) {
        auto* b = button(row2, name);
        b->setMinimumHeight(30);
        h2->addWidget(b);
        secondRow_ << b;
    }
    h2->addStretch(1);
    row2->hide();
    v->addWidget(row2);
    return holder;
}

// Pairs pictures and buttons by index and asks the window's present style for each icon, so it can
// be called again after a style change.
void TfrmSetTool::ApplyToolButtonIcons()
{
    // Pictures of the first-row buttons, from the style's standard set.
    static const QStyle::StandardPixmap kIcons[] = {
        QStyle::SP_FileDialogDetailedView, // settings
        QStyle::SP_FileDialogContentsView, // fonts
        QStyle::SP_DirIcon,                // files
        QStyle::SP_DialogApplyButton,      // tests
        QStyle::SP_FileDialogListView,     // commands
        QStyle::SP_BrowserReload,          // firmware
        QStyle::SP_DriveCDIcon,            // font library
        QStyle::SP_FileDialogInfoView,     // system
    };
    // The loop stops at the shorter of the two lists, so a button added without a picture simply
    // has none and is not read past the table's end. Example: index 6 gives btnT_DownFontLib the
    // SP_DriveCDIcon picture.
    for (int i = 0; i < toolButtons_.size() && i < int(std::size(kIcons)); ++i)
        toolButtons_[i]->setIcon(style()->standardIcon(kIcons[i]));
}

// Fills the left-hand panel from top to bottom: model and language, port, printer information,
// status. The status box alone has a stretch, so extra window height goes to it.
QWidget* TfrmSetTool::BuildPrinterPanel()
{
    auto* panel = make<QFrame>(this, "pnlPrinter");
    panel->setFixedWidth(kPrinterPanelWidth);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    // Model and interface language.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(kGap);
    top->setVerticalSpacing(kGap);
    auto* model = combo(panel, "ComboBox5");
    model->setMaxVisibleItems(20);
    top->addWidget(label(panel, "Label15"), 0, 0);
    // The lists span columns 1 to 3, because the unit row below splits that same width into two
    // radio buttons and a spare column.
    top->addWidget(model, 0, 1, 1, 3);
    top->addWidget(label(panel, "lblLanguage"), 1, 0);
    top->addWidget(combo(panel, "cbbLanguageList"), 1, 1, 1, 3);
    // Unit of lengths: hidden, millimetres are the unit in use (a parameter file may still select inches).
    auto* unit = label(panel, "lblUnit");
    top->addWidget(unit, 2, 0);
    auto* mm = make<QRadioButton>(panel, "rdoMM");
    auto* inch = make<QRadioButton>(panel, "rdoInch");
    // Both radio buttons have the panel as parent and are thus auto-exclusive: checking rdoInch
    // later clears this one without a button group.
    mm->setChecked(true);
    // Hidden controls keep their state, so code can still read or set the unit through them. The
    // casts are there because a braced list needs one common element type.
    for (QWidget* w : {static_cast<QWidget*>(unit), static_cast<QWidget*>(mm), static_cast<QWidget*>(inch)})
        w->hide();
    top->addWidget(mm, 2, 1);
    top->addWidget(inch, 2, 2);
    top->setColumnStretch(3, 1);
    v->addLayout(top);

    // Port kind and its settings.
    auto* port = group(panel, "grpPort");
    auto* ph = new QHBoxLayout(port);
    ph->setSpacing(kGap);
    auto* portType = combo(port, "cbbPortType");
    // Overrides the default of 6 characters, so the list can share the narrow row equally with
    // btnPortSet.
    portType->setMinimumContentsLength(4);
    ph->addWidget(portType, 1);
    ph->addWidget(button(port, "btnPortSet"), 1);
    v->addWidget(port);

    // Printer information.
    auto* info = group(panel, "grbPrinterInfo");
    auto* f = new QGridLayout(info);
    f->setHorizontalSpacing(kGap);
    f->addWidget(label(info, "lblVersion"), 0, 0);
    f->addWidget(readOnlyEdit(info, "txtVersion"), 0, 1, 1, 2);
    f->addWidget(label(info, "lblNO"), 1, 0);
    f->addWidget(edit(info, "txtNO"), 1, 1, 1, 2);
    // Factory mode only: under the serial number, so that the narrow panel keeps the edit its width.
    f->addWidget(button(info, "Button11"), 2, 2);
    f->addWidget(label(info, "lblCutTimes"), 3, 0);
    f->addWidget(readOnlyEdit(info, "txtCutTimes1"), 3, 1, 1, 2);
    f->addWidget(label(info, "lblMileage"), 4, 0);
    auto* mileage = readOnlyEdit(info, "txtMileage1");
    // Room for a printed length of several kilometres however wide the buttons beside it become.
    mileage->setMinimumWidth(mileage->fontMetrics().horizontalAdvance(QStringLiteral("000000.0")) + 12);
    // One column wide, unlike the edits above it, because column 2 of this row holds the unit
    // label.
    f->addWidget(mileage, 4, 1);
    f->addWidget(label(info, "lblMileageUnit"), 4, 2); // metres
    f->addWidget(button(info, "btnGetPrinterInfo"), 5, 1, 1, 2);
    f->setColumnStretch(1, 1);
    v->addWidget(info);

    // Printer status.
    auto* state = group(panel, "grbPrinterState");
    auto* sv = new QVBoxLayout(state);
    auto* status = make<QTextEdit>(state, "REStatus");
    status->setReadOnly(true);
    status->setMinimumHeight(60);
    sv->addWidget(status, 1);
    sv->addWidget(button(state, "btnGetState"));
    v->addWidget(state, 1);
    return panel;
}

// Creates the settings tabs empty first, then the button row, and runs the page fillers last. That
// order matters: BuildBasicPage looks up "tabComSet" and returns without adding a row if it is
// missing, and it connects btnGet and btnSet, which must exist by then.
QWidget* TfrmSetTool::BuildConfigPage()
{
    auto* p = page(this, "pnlConfig");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    auto* tabs = make<QTabWidget>(p, "stbSS");
    // With many tabs or long titles the bar shows scroll arrows instead of forcing the window
    // wider.
    tabs->setUsesScrollButtons(true);
    tabs->setDocumentMode(false);
    // Every settings tab, in the order of the window design; the pages fill them.
    tab(tabs, "tabComSet");
    tab(tabs, "tabComSet2");
    {
        QWidget* dpl = tab(tabs, "tabDPL");
        auto* dv = new QVBoxLayout(dpl);
        dv->setContentsMargins(0, 0, 0, 0);
        dv->addWidget(scrollBox(dpl, "sboxDPL", nullptr));
        auto* memo = make<QPlainTextEdit>(dpl, "mmoDPL1");
        // The memo starts hidden and takes no room, so the scroll box fills the tab until the memo
        // is shown.
        memo->hide();
        dv->addWidget(memo);
    }
    tab(tabs, "tabZPL");
    tab(tabs, "tabRS232");
    tab(tabs, "tabBT");
    tab(tabs, "tabNet");
    tab(tabs, "tabV6");
    tab(tabs, "tabWifi");
    {
        QWidget* other = tab(tabs, "tabOtherA");
        auto* ov = new QVBoxLayout(other);
        ov->setContentsMargins(0, 0, 0, 0);
        QVBoxLayout* otherRows = nullptr;
        ov->addWidget(scrollBox(other, "sboxOtherA", &otherRows));
        // One grid for the page's rows, so that their lists line up: the resolution (row 0, added with
        // the extra rows) and the character set of the fonts page's test label.
        auto* rows = new QGridLayout;
        rows->setObjectName(QStringLiteral("grdOtherA"));
        rows->setHorizontalSpacing(kGap);
        // Row 0 stays free for the resolution, so the character set starts at row 1; an unused
        // grid row has no height. Label and list are created under the tab and move into the
        // scroll content when the grid is nested there below.
        rows->addWidget(label(other, "edtlbl_CharSet"), 1, 0);
        rows->addWidget(combo(other, "cmbCharSet"), 1, 1);
        rows->setColumnStretch(1, 1);
        otherRows->addLayout(rows);
        // The stretch takes the spare height, which keeps the rows together at the top of the tab.
        otherRows->addStretch(1);
    }
    {
        QWidget* vars = tab(tabs, "tabIntelligentVar");
        auto* iv = new QVBoxLayout(vars);
        iv->setContentsMargins(0, 0, 0, 0);
        iv->addWidget(scrollBox(vars, "sboxIntelligentVar", nullptr));
    }
    {
        QWidget* rfid = tab(tabs, "tabRfidTest");
        // The layout stays empty here, ready for the test page's content to fill the tab without
        // margins.
        auto* rv = new QVBoxLayout(rfid);
        rv->setContentsMargins(0, 0, 0, 0);
    }
    // Tabs that only some models have start hidden; the page adaptation shows them per model.
    for (const char* optional : {"tabComSet2", "tabV6", "tabIntelligentVar", "tabRfidTest"})
        tabs->setTabVisible(tabs->indexOf(tabs->findChild<QWidget*>(QLatin1String(optional))), false);
    v->addWidget(tabs, 1);

    // Read, write, parameter files and more.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kGap);
    buttons->addWidget(button(p, "btnGet"));
    buttons->addWidget(button(p, "btnSet"));
    buttons->addSpacing(kGap * 2);
    buttons->addWidget(button(p, "btnLoad"));
    buttons->addWidget(button(p, "btnSave"));
    buttons->addStretch(1);
    auto* advanced = button(p, "btnAdvancedSettings");
    advanced->hide(); // factory mode only, decided per model
    buttons->addWidget(advanced);
    auto* more = button(p, "btnMore");
    // A fixed sign, not a word, so the caption needs no translation and fits the width of 32
    // pixels.
    more->setText(QStringLiteral("+"));
    more->setFixedWidth(32);
    buttons->addWidget(more);
    v->addLayout(buttons);
    // From here on the fillers rely on the tabs and buttons created above. They can be found
    // although the page is not in the stack yet, because the page was created as a child of the
    // window.
    BuildBasicPage();
    BuildOtherPages();
    BuildPrintHeightRow();
    BuildDpiRow();
    ConnectParamFileButtons();
    ConnectDplRows();
    return p;
}

// Lays out the font page: download controls and progress on top, the list of fonts in the middle,
// then its actions and the test text. The list has the only stretch in the column and so takes the
// spare height.
QWidget* TfrmSetTool::BuildFontPage()
{
    auto* p = page(this, "pnlFont");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(kGap);
    top->addWidget(label(p, "lblFontID"), 0, 0);
    top->addWidget(combo(p, "cmbFontID"), 0, 1);
    top->addWidget(label(p, "lblSelectFont"), 1, 0);
    top->addWidget(readOnlyEdit(p, "txtFilePath_F"), 1, 1);
    auto* choose = button(p, "Button2");
    choose->setText(QStringLiteral("..."));
    choose->setFixedWidth(32);
    top->addWidget(choose, 1, 2);
    top->addWidget(button(p, "btnDLFont"), 1, 3);
    top->setColumnStretch(1, 1);
    v->addLayout(top);
    auto* prog = new QHBoxLayout;
    prog->addWidget(label(p, "lblProgressInfo_F"));
    prog->addWidget(progress(p, "proDLFont"), 1);
    v->addLayout(prog);

    auto* fonts = make<QTreeWidget>(p, "lvFonts");
    fonts->setColumnCount(2);
    // The tree is used as a flat table of two columns, so the space for expand arrows is dropped.
    fonts->setRootIsDecorated(false);
    fonts->header()->setStretchLastSection(true);
    v->addWidget(fonts, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(kGap);
    actions->addWidget(button(p, "btnGetAllFont"));
    actions->addWidget(button(p, "btnDeleteCurFont"));
    actions->addWidget(button(p, "btnDeleteAllFont"));
    actions->addStretch(1);
    actions->addWidget(label(p, "lblSpace_Font"));
    v->addLayout(actions);

    auto* sample = new QHBoxLayout;
    sample->setSpacing(kGap);
    sample->addWidget(label(p, "lblTestTextF"));
    auto* text = make<QTextEdit>(p, "rtTestText");
    // The fixed height keeps the rich-text box to a few lines; otherwise it would compete with the
    // font list for the free height.
    text->setFixedHeight(48);
    sample->addWidget(text, 1);
    sample->addWidget(button(p, "btnTestFont"));
    v->addLayout(sample);
    return p;
}

// Puts the download group above three equal columns for the files stored on the printer. The
// column layouts are only headed here; BuildStoredFileLists fills them.
QWidget* TfrmSetTool::BuildFilesPage()
{
    auto* p = page(this, "pnlFiles");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    auto* download = group(p, "gpbDLFiles");
    auto* g = new QGridLayout(download);
    g->setHorizontalSpacing(kGap);
    g->addWidget(label(download, "lblFT_File"), 0, 0);
    g->addWidget(combo(download, "cmbFileType"), 0, 1);
    g->addWidget(label(download, "lblPPL_File"), 0, 2);
    g->addWidget(combo(download, "cmbPPL"), 0, 3);
    g->addWidget(label(download, "lblImageTimes"), 0, 4);
    g->addWidget(combo(download, "cmbImageTimes"), 0, 5);
    g->addWidget(label(download, "lblFN_File"), 1, 0);
    auto* path = readOnlyEdit(download, "txtFilePath");
    // Disabled on top of read-only, so the field takes no focus and looks inactive; code can still
    // set the chosen path in it.
    path->setEnabled(false);
    g->addWidget(path, 1, 1, 1, 4);
    auto* choose = button(download, "Button7");
    choose->setText(QStringLiteral("..."));
    choose->setFixedWidth(32);
    g->addWidget(choose, 1, 5);
    g->addWidget(button(download, "btnDLFile"), 2, 0);
    g->addWidget(label(download, "Label9"), 2, 1);
    g->addWidget(progress(download, "ProgressBar2"), 2, 2, 1, 3);
    g->addWidget(label(download, "lblSpace_File"), 3, 0, 1, 6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(download);

    // Pictures, templates and automatic templates stored on the printer.
    auto* stored = new QHBoxLayout;
    stored->setSpacing(kGap);
    // Collects the columns in the order pictures, templates, automatic templates.
    // BuildStoredFileLists receives them in that order, so reordering the names above changes
    // which column it sees first.
    QList<QLayout*> columns;
    for (const char* name : {"lblImage_File", "lblTemplate_File", "lblAutoTmp_File"}) {
        auto* col = new QVBoxLayout;
        col->addWidget(label(p, name));
        stored->addLayout(col, 1);
        columns.append(col);
    }
    // The columns have no parent widget yet, so the page is passed along as the parent for new
    // widgets.
    BuildStoredFileLists(p, columns);
    v->addLayout(stored);
    v->addStretch(1);

    // Hidden page control of the automatic-template frame's design.
    auto* hidden = make<QTabWidget>(p, "pagecA");
    hidden->hide();
    return p;
}

// Prepares the whole set of test buttons hidden; which ones appear and where is decided later, so
// the page can differ between printer models without rebuilding widgets.
QWidget* TfrmSetTool::BuildTestPage()
{
    auto* p = page(this, "pnlTest");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);
    QVBoxLayout* content = nullptr;
    auto* box = scrollBox(p, "sboxTest", &content);
    // The test buttons sit in a two-column grid placed by LayoutTestButtons (fixed places, no layout).
    auto* grid = make<QWidget>(box, "pnlTestButtons");
    for (const char* name : {"btnCalibrateSensor", "btnFactoryDefault", "btnResetPrinter", "btnPrintTestPage",
                             "btnConfigPage", "btnPrintModel", "Button13", "Button6", "Button8",
                             "BtnHavePaperAutoLearn", "BtnNoPaperAutoLearn", "Button15", "Button16", "Button14",
                             "Button17", "Button18", "Button10", "Button12", "btnDisplayLang", "Button19",
                             "btnRfidTest"}) {
        auto* b = button(grid, name);
        // Their container has no layout, so until they are placed the buttons lie on top of each
        // other in its corner. The fixed size of 179 by 44 is what the placing has to reckon with.
        b->setFixedSize(179, 44);
        b->hide();
    }
    // A widget without a layout offers no size hint, so the scroll box cannot tell how tall the
    // button area is. Its height has to be set along with the button positions.
    content->addWidget(grid);
    content->addStretch(1);
    v->addWidget(box, 1);

    auto* switchGroup = group(p, "grpSwtToTstPgm");
    auto* sh = new QHBoxLayout(switchGroup);
    sh->addWidget(button(switchGroup, "btnSwtToTstPgm"));
    sh->addStretch(1);
    v->addWidget(switchGroup);
    return p;
}

QWidget* TfrmSetTool::BuildCommandPage()
{
    auto* p = page(this, "pnlCT");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);
    // Must come before the page is created, because the page is given the host's pointer in its
    // constructor. get() passes a bare pointer, so ownership stays with the window's member.
    EnsureServiceToolHost();
    auto* raw = new TRawCommandPage(ServiceToolHost.get(), p);
    RawCommandPage = raw;
    v->addWidget(raw, 1);
    return p;
}

// Stacks four groups: firmware, screen files, environment variables and the version check. Parts
// needed just in certain states are created now and hidden, so later code toggles them instead of
// building them.
QWidget* TfrmSetTool::BuildDfuPage()
{
    auto* p = page(this, "pnlDFU");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    // Firmware update.
    auto* dfu = group(p, "grpDownDFU");
    auto* dv = new QVBoxLayout(dfu);
    auto* firmware = new TfraDownFirmware(dfu);
    // While hidden, the frame takes no room in the group, and the file row below it moves up.
    firmware->hide();
    FraDownFirmware = firmware;
    dv->addWidget(firmware);
    auto* dh = new QHBoxLayout;
    dh->addWidget(label(dfu, "lblSelectFile"));
    dh->addWidget(readOnlyEdit(dfu, "txtFileName"), 1);
    auto* chooseFirmware = button(dfu, "btnSF");
    chooseFirmware->setText(QStringLiteral("..."));
    chooseFirmware->setFixedWidth(32);
    dh->addWidget(chooseFirmware);
    dh->addWidget(button(dfu, "btnDownload"));
    dv->addLayout(dh);
    dv->addWidget(progress(dfu, "proDFU"));
    dv->addWidget(label(dfu, "lblProgressInfo"));
    v->addWidget(dfu);

    // Screen resources and logos.
    auto* screen = group(p, "grpDownScreenFile");
    auto* g = new QGridLayout(screen);
    g->setHorizontalSpacing(kGap);
    auto* kind = combo(screen, "ComboBox1");
    // Wider than the default of 6 characters: the list's column has no stretch, so its width rests
    // largely on this hint.
    kind->setMinimumContentsLength(14);
    g->addWidget(kind, 0, 1);
    g->addWidget(label(screen, "lblDFUType"), 1, 0);
    auto* fileType = combo(screen, "cmbDFUType");
    fileType->setMinimumContentsLength(14);
    g->addWidget(fileType, 1, 1);
    // The logo id takes the place of the file type when a logo is chosen.
    auto* logoLabel = label(screen, "lLID");
    auto* logoId = edit(screen, "Edit2");
    logoLabel->hide();
    logoId->hide();
    // File type in row 1 and logo id in row 2 look like one place because a hidden row closes up.
    // Code that shows one pair should hide the other, or both rows appear.
    g->addWidget(logoLabel, 2, 0);
    g->addWidget(logoId, 2, 1);
    g->addWidget(label(screen, "Label3"), 3, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(kGap);
    pathRow->addWidget(readOnlyEdit(screen, "Edit1"), 1);
    auto* choose = button(screen, "Button1");
    choose->setText(QStringLiteral("..."));
    choose->setFixedWidth(32);
    pathRow->addWidget(choose);
    g->addLayout(pathRow, 3, 1, 1, 2);
    auto* bh = new QHBoxLayout;
    bh->setSpacing(kGap);
    bh->addWidget(button(screen, "Button4"));
    bh->addWidget(button(screen, "Button5"));
    bh->addWidget(button(screen, "btnUnlockIFace"));
    bh->addStretch(1);
    g->addLayout(bh, 4, 1, 1, 2);
    // First stage (sending) and second stage (the printer installing), shown while they run.
    g->addWidget(label(screen, "Label6"), 5, 0);
    g->addWidget(progress(screen, "ProgressBar1"), 5, 1, 1, 2);
    g->addWidget(label(screen, "lU"), 6, 0);
    g->addWidget(progress(screen, "pU"), 6, 1, 1, 2);
    // Runs after the four widgets exist and uses the result of findChild unchecked, so these names
    // must match the ones given above exactly.
    for (const char* stage : {"Label6", "ProgressBar1", "lU", "pU"})
        screen->findChild<QWidget*>(QLatin1String(stage))->hide();
    // Column 2 takes the spare width. The lists in column 1 stay compact, while the path and
    // progress rows span both columns and grow with the window.
    g->setColumnStretch(2, 1);
    v->addWidget(screen);

    // Environment variables.
    auto* env = group(p, "grpDownloadEnvVar");
    auto* eh = new QHBoxLayout(env);
    eh->addWidget(label(env, "lblEnvVar"));
    auto* envValue = combo(env, "cmbEnvVar");
    // Editable, so the user can type a value that is not in the list.
    envValue->setEditable(true);
    eh->addWidget(envValue, 1);
    eh->addWidget(button(env, "btnEnvVar"));
    v->addWidget(env);

    // Firmware version of the printer against the latest published one.
    auto* check = group(p, "grpCheckPrtFwVer");
    auto* cg = new QGridLayout(check);
    cg->setHorizontalSpacing(kGap);
    cg->addWidget(label(check, "edtLbl_PFwCurrVer"), 0, 0);
    cg->addWidget(readOnlyEdit(check, "edtPFwCurrVer"), 0, 1);
    // Has no label of its own and therefore spans both columns beneath the printer's current
    // version.
    cg->addWidget(readOnlyEdit(check, "edtPFwLastOutVer"), 1, 0, 1, 2);
    auto* ch = new QHBoxLayout;
    ch->addWidget(button(check, "btnChkPrtFwVer"));
    ch->addWidget(button(check, "btnCheckPrtFwVer"));
    ch->addStretch(1);
    cg->addLayout(ch, 2, 0, 1, 2);
    // In no layout and hidden; if shown as it is, it would sit in the group's top left corner over
    // the other controls.
    auto* hint = readOnlyEdit(check, "txtSupport_PFwCurrVer");
    hint->hide();
    cg->setColumnStretch(1, 1);
    v->addWidget(check);
    v->addStretch(1);
    return p;
}

QWidget* TfrmSetTool::BuildSystemPage()
{
    auto* p = page(this, "pnlSystem");
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(kGap);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(kGap);
    buttons->addWidget(button(p, "btnSysPara"), 0, 0);
    buttons->addWidget(button(p, "btnRTC"), 0, 1);
    buttons->addWidget(button(p, "btnScreen"), 1, 0);
    buttons->addWidget(button(p, "Button9"), 1, 1);
    // The stretch is on an empty column to the right of the buttons, so they keep their natural
    // width at the left.
    buttons->setColumnStretch(3, 1);
    v->addLayout(buttons);

    // About panel: logo, profile text, About and Help.
    auto* about = make<QFrame>(p, "pnlAbout");
    about->setFrameShape(QFrame::NoFrame);
    auto* av = new QVBoxLayout(about);
    av->setContentsMargins(0, 0, 0, 0);
    auto* intro = group(about, "gpbCI");
    auto* iv = new QVBoxLayout(intro);
    auto* logo = label(intro, "Image1");
    logo->hide(); // shown once the edition's logo is loaded
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedSize(210, 124);
    // The picture is stretched to exactly 210 by 124 without keeping its proportions, so a logo of
    // another aspect ratio appears distorted.
    logo->setScaledContents(true);
    iv->addWidget(logo, 0, Qt::AlignHCenter);
    auto* ci = label(intro, "lblCI");
    ci->setWordWrap(true);
    iv->addWidget(ci);
    av->addWidget(intro);
    auto* ah = new QHBoxLayout;
    ah->addWidget(button(about, "btnAbout"));
    ah->addWidget(button(about, "btnHelp"));
    ah->addStretch(1);
    av->addLayout(ah);
    v->addWidget(about);
    v->addStretch(1);
    // Created outside the page's layout and hidden, so it leaves no gap but can still be found by
    // name.
    auto* hidden = button(p, "Button3");
    hidden->hide();
    return p;
}

// Creates the two popup menus and their entries with names but no captions or connections; both
// are attached to them later through these names. The window owns the menus and actions, and
// neither menu is put in a menu bar.
void TfrmSetTool::BuildMenus()
{
    auto action = [this](QMenu* menu, const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    auto subMenu = [this](QMenu* parent, const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        // Menu and menu action carry the same name, so a lookup must state the type: QMenu gives
        // the submenu itself, QAction the entry in the parent menu whose text or visibility can be
        // changed.
        m->menuAction()->setObjectName(QLatin1String(name));
        parent->addMenu(m);
        return m;
    };

    // Opened by btnMore.
    auto* more = new QMenu(this);
    more->setObjectName(QStringLiteral("PMenuMore"));
    action(more, "mitemResetPrinter");
    QMenu* bt = subMenu(more, "mitembtParameters");
    action(bt, "mitembt_svcmask");
    action(bt, "mitemSet_bt_svcmask");
    action(bt, "mitemBt_get_version");
    action(bt, "mitemBt_enter_ota");
    action(bt, "mitemBt_para_reset");
    QMenu* factory = subMenu(more, "mitemFactory");
    action(factory, "mitemDownPaperRollKey");
    action(factory, "mitemDownCarbonBeltKey");
    QAction* separator = more->addSeparator();
    // Named so that it can be hidden together with the developer menu below it, which would
    // otherwise leave a line at the end of the menu.
    separator->setObjectName(QStringLiteral("mitemSpTest"));
    // Developer menu (debug mode only). Items without an action of their own are disabled and say so.
    QMenu* test = subMenu(more, "mitemTest");
    // Menus do not show the tool tips of their actions unless asked. The setting does not pass on
    // to submenus, which is why "mitemCmds" and "mitemWifi" switch it on again.
    test->setToolTipsVisible(true);
    action(test, "mitemFrmTestMain");
    action(test, "mitemGetPrtBasName");
    action(test, "mitemChangeCurPrtName");
    action(test, "mitemSetDefPrt");
    QMenu* myA = subMenu(test, "mitemMyA");
    QMenu* cmds = subMenu(myA, "mitemCmds");
    cmds->setToolTipsVisible(true);
    action(cmds, "mitemCmd_StrKey");
    action(test, "mitemFrmByte2Str");
    action(test, "mitemFs_fatfs_format_disk");
    action(test, "mitemMFWidth");
    action(test, "mitemTestInputData");
    action(test, "mitemPortClose");
    action(test, "mitemPortOpen");
    action(test, "mitemClearReadBuffer_1");
    action(test, "mitem_MY_GetVal_PARA_use_capacity");
    action(test, "mitemPaperWidth");
    QMenu* ethernet = subMenu(test, "mitemEthernet");
    action(ethernet, "mitemNetSwitchGet");
    action(ethernet, "mitemNetSwitchSetOn");
    action(ethernet, "mitemNetSwitchSetOff");
    QMenu* wifi = subMenu(test, "mitemWifi");
    wifi->setToolTipsVisible(true);
    action(wifi, "mitemWSwitchGet");
    action(wifi, "mitemWSwitchSet");
    action(wifi, "mitemWKeyRequireGet");
    action(wifi, "mitemWKeyRequireSet");
    action(test, "mitemDownFonts");
    // The factory menu already has an action of this name without the suffix. The "_2" keeps the
    // names distinct, since a lookup by name returns a single match.
    action(test, "mitemDownPaperRollKey_2");
    action(test, "mitemDownCarbonBeltKey_2");
    action(test, "mitemDownFonts_2");
    action(test, "mitemRwFlagSelAllToY");
    action(test, "mitemRwFlagSelAllToN");

    // System options and font library.
    auto* toolMenu = new QMenu(this);
    toolMenu->setObjectName(QStringLiteral("PMenuToolBtns"));
    action(toolMenu, "mitemTSystem");
    action(toolMenu, "mitemDownFontLib");
}
