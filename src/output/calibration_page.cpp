// The test page is drawn in the page's inches: a point (x, y) inches from the calibrated
// corner lies at corner + (x, y) x dpi x percent / 100 device pixels, as a creation's picture
// does when it fits the page. A printer is taken to misplace and stretch what it prints
// along each axis: paper position = shift + stretch x intended position, both measured from
// the paper's edge. The rulers give the stretch, the cross then gives the shift, and the new
// settings undo both: HORZ_PCT = 100 / stretch, and HORZ_OFF the screen pixels that move the
// corner to where a true printer would put it, the printable area's corner.
#include "output/calibration_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "imaging/font.h"
#include "imaging/graphics.h"
#include "platform/services.h"

namespace output {

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr const char* Caption = "Quillory";
constexpr const char* DocumentName = "Morvanta - Print calibration page";

// The page's features, in its inches.
constexpr double CrossArm = 0.5;         // from the centre to each end of the cross
// Half of 0.3 inch makes the end line reach past the longest inch tick (0.18) and the longest
// millimetre tick (0.14), so it can't be taken for one of them.
constexpr double EndLineHalf = 0.3;      // a ruler's end line, each side of the ruler
// The horizontal ruler's length text is a box 1.2 inches wide centred on the end line, so it
// reaches 0.6 inch past the ruler; this leaves a little more than that.
constexpr double RoomAfterRuler = 0.65;  // the end line's label
constexpr double LineMillimetres = 0.2;  // the thickness of every line
constexpr double TextCell = 0.16;        // body text, cell height
constexpr double TitleCell = 0.26;

// A printer is not off by more than this; a measurement that says so is mistyped or misread.
constexpr double LeastStretch = 0.8;
// Both limits apply to measured length / printed length. Because 1 / 0.8 = 1.25, an accepted
// stretch gives a new percentage from 80 to 125, and a mix-up of millimetres and inches, a factor
// of 25.4, falls outside.
constexpr double MostStretch = 1.25;
constexpr double MostShiftInches = 1;

// A calibration outside these percentages is not used for the page. The lower limit also keeps
// Axis::stretch above zero, which RulerThatFits and CalibrationFromMeasurements rely on when they
// divide.
constexpr int LeastPercent = 10;
constexpr int MostPercent = 1000;

// Turns inches on the page into device pixels along one axis. With 600 dpi, a stretch of 1.02 and
// a corner at 30, At(1) is 30 + 612 = 642. Pixels count from the printable area's corner, not from
// the paper's edge.
struct Axis {
    double dpi;
    double stretch;  // percent / 100
    int corner;      // device pixels
    double At(double inches) const { return corner + inches * dpi * stretch; }
};

// Copies the corner out of the layout, so layout.corner must be set before this is called; an Axis
// made earlier keeps the old corner.
Axis Across(const CalibrationPage& layout) {
    return {layout.dpiX, layout.calibration.horizontalPercent * 0.01, layout.corner.x};
}
Axis Down(const CalibrationPage& layout) {
    return {layout.dpiY, layout.calibration.verticalPercent * 0.01, layout.corner.y};
}

// The longest ruler, in whole inches, that leaves the cross and the ruler's end on the
// printable area along one axis; 0 when not even one inch fits.
int RulerThatFits(const Axis& axis, double printableInches) {
    // The corner in printed inches from the printable area's corner; it is negative when the
    // calibration moves the picture outwards.
    const double corner = axis.corner / axis.dpi;
    if (corner + (CalibrationMarkInches - CrossArm) * axis.stretch < 0) return 0;
    // Solves corner + (mark + ruler + RoomAfterRuler) x stretch = printable for the ruler. With a
    // printable width of 8 inches, the corner at 0, a stretch of 1 and a mark at 1 inch it gives
    // 6.35, so the ruler is 6 inches.
    const double room = (printableInches - corner) / axis.stretch - CalibrationMarkInches - RoomAfterRuler;
    // Rounding down keeps the end line and its text inside; a negative room becomes 0, which Fits
    // takes as a failure.
    return std::clamp(static_cast<int>(std::floor(room)), 0, LongestCalibrationRuler);
}

// Tries layout.calibration and writes the corner and both rulers as it goes, even when the answer
// is false because a ruler came out 0. A percentage out of range returns before anything is
// written. The resolutions and the calibration must already be in the layout.
bool Fits(CalibrationPage& layout, const platform::PrinterPage& page) {
    const PrintCalibration& c = layout.calibration;
    for (int percent : {c.horizontalPercent, c.verticalPercent}) {
        if (percent < LeastPercent || percent > MostPercent) return false;
    }
    // Has to come before the two rulers, since Across and Down read the corner it sets.
    layout.corner = CalibratedCorner(c, page, layout.screenDpiX, layout.screenDpiY);
    // The printable area as printing takes it: the paper less its margin on both sides.
    layout.horizontalRuler = RulerThatFits(Across(layout), (page.physicalWidth - 2.0 * page.offsetX) / page.dpiX);
    layout.verticalRuler = RulerThatFits(Down(layout), (page.physicalHeight - 2.0 * page.offsetY) / page.dpiY);
    return layout.horizontalRuler > 0 && layout.verticalRuler > 0;
}

// ----- Words and numbers

std::string Number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
// One decimal of a millimetre and two of an inch, about as fine as a hand ruler can be read: 2
// inches become "50.8 mm (2.00 in)" in BothUnits.
std::string Millimetres(double inches) { return Number(inches * MillimetresPerInch, 1) + " mm"; }
std::string Inches(double inches) { return Number(inches, 2) + " in"; }
std::string BothUnits(double inches) { return Millimetres(inches) + " (" + Inches(inches) + ")"; }

// Offsets first, then percentages, horizontal before vertical: the same order in which
// CalibrationFromMeasurements fills PrintCalibration and CalibratePrinter writes the settings.
std::string CalibrationText(const PrintCalibration& c) {
    return std::to_string(c.horizontalOffset) + ", " + std::to_string(c.verticalOffset) + ", " +
           std::to_string(c.horizontalPercent) + ", " + std::to_string(c.verticalPercent);
}

// Measured from the paper's edge: the unprintable margin plus the mark. The current calibration is
// left out on purpose, because this is where the cross belongs on a true print, not where this
// page is about to put it.
double TrueMarkFromLeft(const CalibrationPage& layout) { return layout.printableLeft + CalibrationMarkInches; }
double TrueMarkFromTop(const CalibrationPage& layout) { return layout.printableTop + CalibrationMarkInches; }

// The distances and lengths in the text are those of a true print, so a user can compare them with
// the measured ones. The last line names the calibration the page was really drawn with, which may
// be the default one if the current one did not fit.
std::string PageInstructions(const CalibrationPage& layout) {
    return "1. Measure from the paper's left edge and from its top edge to the centre of the cross at the top "
           "left.\n"
           "2. Measure each ruler from the centre of the cross to the middle of its end line.\n"
           "3. In Quillory, type the four numbers into the measurement window that follows this print, in "
           "millimetres or inches.\n"
           "On a true print the cross is " +
           BothUnits(TrueMarkFromLeft(layout)) + " from the left edge and " + BothUnits(TrueMarkFromTop(layout)) +
           " from the top edge; the rulers are " + BothUnits(layout.horizontalRuler) + " and " +
           BothUnits(layout.verticalRuler) + " long.\n" + "Printed with the calibration " +
           CalibrationText(layout.calibration) + ".";
}

// ----- Drawing

imaging::Font PageFont(double cellPixels, bool bold) {
    imaging::LogFontA logFont;
    // As in a Windows LOGFONT, a positive height is that of the whole character cell; a negative
    // one would mean the character height and give larger text.
    logFont.lfHeight = static_cast<std::int32_t>(std::lround(cellPixels));
    logFont.lfWeight = bold ? 700 : 400;
    imaging::SetFaceName(logFont, "DejaVu Sans");
    return imaging::Font::FromLogFont(logFont);
}

// Draws in device pixels and holds the two axes, so that the cross, the rulers and the text share
// one mapping. It keeps a reference to the graphics, which must outlive it.
class PagePen {
public:
    // The free functions are called as output::Across and output::Down because the members of the
    // same names hide them here. The thickness is at least one pixel and serves both directions:
    // at 600 dpi, 600 x 0.2 / 25.4 = 4.7 becomes 5.
    PagePen(imaging::Graphics& graphics, const CalibrationPage& layout)
        : graphics_(graphics),
          across_(output::Across(layout)),
          down_(output::Down(layout)),
          thickness_(std::max(1, static_cast<int>(std::lround(layout.dpiX * LineMillimetres / MillimetresPerInch)))) {}

    const Axis& Across() const { return across_; }
    const Axis& Down() const { return down_; }

    // Lines in device pixels, centred on their position across.
    void Vertical(double x, double top, double bottom) {
        // The two ends are rounded and then subtracted, rather than rounding the length, so that
        // lines given the same end coordinate stop at the same pixel. The top must not lie below
        // the bottom.
        graphics_.FillRectangle(platform::ColourBlack, {Start(x), Round(top), thickness_, Round(bottom) - Round(top)});
    }
    void Horizontal(double y, double left, double right) {
        graphics_.FillRectangle(platform::ColourBlack, {Round(left), Start(y), Round(right) - Round(left), thickness_});
    }
    void Text(const std::string& text, const imaging::Font& font, double x, double y, double width, double height,
              imaging::TextAlignment alignment = imaging::TextAlignment::Near) {
        imaging::StringFormat format;
        format.alignment = alignment;
        graphics_.DrawString(
            text, font,
            {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)},
            format, platform::ColourBlack);
    }

private:
    static int Round(double v) { return static_cast<int>(std::lround(v)); }
    // The first pixel of a line centred on a position: 5 pixels at 642 start at round(639.5) = 640
    // and cover 640 to 644. Dividing by 2.0 keeps the half pixel of an odd thickness.
    int Start(double centre) const { return Round(centre - thickness_ / 2.0); }

    imaging::Graphics& graphics_;
    Axis across_, down_;
    int thickness_;
};

// A ruler of `inches` from the cross along one axis: inch ticks on one side and millimetre
// ticks on the other, numbered, with an end line and its true length beside it.
void DrawRuler(PagePen& pen, bool horizontal, int inches, const imaging::Font& small) {
    // One routine draws both rulers by swapping the axes: `along` places the ticks and carries the
    // stretch being measured, `side` gives the ruler's line its position across.
    const Axis& along = horizontal ? pen.Across() : pen.Down();
    const Axis& side = horizontal ? pen.Down() : pen.Across();
    const double base = side.At(CalibrationMarkInches);
    // Tick lengths, label offsets and text sizes use the plain resolution without the percentage;
    // nobody measures them, so they need not follow the calibration.
    const double dpiSide = side.dpi;
    // Draws a line across the ruler, `at` inches from the cross; `from` and `to` are inches to the
    // side, negative above a horizontal ruler or left of a vertical one, with `from` the smaller.
    auto tick = [&](double at, double from, double to) {
        const double position = along.At(CalibrationMarkInches + at);
        if (horizontal)
            pen.Vertical(position, base + from * dpiSide, base + to * dpiSide);
        else
            pen.Horizontal(position, base + from * dpiSide, base + to * dpiSide);
    };
    // Centres the text on its tick along the ruler. A positive offset is where the box begins; a
    // negative one is where it ends, so the box's own height or width is taken off to keep it
    // clear of the ticks.
    auto label = [&](double at, double offset, const std::string& text) {
        const double position = along.At(CalibrationMarkInches + at);
        const double width = 0.5 * dpiSide, height = TextCell * 0.8 * dpiSide;
        if (horizontal)
            pen.Text(text, small, position - width / 2, base + offset * dpiSide - (offset < 0 ? height : 0), width,
                     height, imaging::TextAlignment::Centre);
        else
            pen.Text(text, small, base + offset * dpiSide - (offset < 0 ? width : 0), position - height / 2, width,
                     height, offset < 0 ? imaging::TextAlignment::Centre : imaging::TextAlignment::Near);
    };
    const double start = along.At(CalibrationMarkInches), end = along.At(CalibrationMarkInches + inches);
    if (horizontal)
        pen.Horizontal(base, start, end);
    else
        pen.Vertical(base, start, end);
    // Inches after the line (below it, or right of it), tenths marked.
    for (int tenth = 1; tenth <= inches * 10; ++tenth) {
        // Whole inches are tested before halves because every multiple of 10 is also a multiple of
        // 5: tenth 20 gets 0.18, tenth 15 gets 0.12 and tenth 13 gets 0.07.
        const double length = tenth % 10 == 0 ? 0.18 : tenth % 5 == 0 ? 0.12 : 0.07;
        tick(tenth / 10.0, 0, length);
        // The last inch gets no number here, since the end line carries the full length instead.
        if (tenth % 10 == 0 && tenth < inches * 10) label(tenth / 10.0, 0.2, std::to_string(tenth / 10) + " in");
    }
    // Millimetres before it.
    const int millimetres = static_cast<int>(std::floor(inches * MillimetresPerInch));
    // Each position is computed afresh from the count, so no rounding error builds up along the
    // ruler. Six inches are 152.4 mm, which gives 152 ticks, the last one 0.4 mm short of the end
    // line.
    for (int mm = 1; mm <= millimetres; ++mm) {
        const double length = mm % 10 == 0 ? 0.14 : mm % 5 == 0 ? 0.1 : 0.06;
        tick(mm / MillimetresPerInch, -length, 0);
        if (mm % 10 == 0) label(mm / MillimetresPerInch, -0.16, std::to_string(mm));
    }
    // The end line, and the length a true print gives it.
    tick(inches, -EndLineHalf, EndLineHalf);
    const std::string length = std::to_string(inches) + " in = " + Number(inches * MillimetresPerInch, 1) + " mm";
    const double lineHeight = TextCell * dpiSide;
    // The text stands beyond the end line, below it or to its right, so that the line's middle,
    // where the user measures to, stays uncovered.
    if (horizontal)
        pen.Text(length, small, end - 0.6 * dpiSide, base + (EndLineHalf + 0.03) * dpiSide, 1.2 * dpiSide, lineHeight,
                 imaging::TextAlignment::Centre);
    else
        pen.Text(length, small, base + (EndLineHalf + 0.05) * dpiSide, end - lineHeight / 2, 1.6 * dpiSide, lineHeight);
}

}  // namespace

// Tries the current calibration first, so that the printed page checks the settings in use, and
// falls back to the default one if that leaves no room. The layout records which one was taken,
// and CalibrationFromMeasurements needs exactly that layout to interpret the measurements.
CalibrationPage LayOutCalibrationPage(const PrintCalibration& current, const platform::PrinterPage& page,
                                      double screenDpiX, double screenDpiY) {
    CalibrationPage layout;
    layout.dpiX = page.dpiX;
    layout.dpiY = page.dpiY;
    layout.screenDpiX = screenDpiX;
    layout.screenDpiY = screenDpiY;
    layout.paperWidth = page.physicalWidth / page.dpiX;
    layout.paperHeight = page.physicalHeight / page.dpiY;
    layout.printableLeft = page.offsetX / page.dpiX;
    layout.printableTop = page.offsetY / page.dpiY;
    layout.calibration = current;
    if (Fits(layout, page)) return layout;
    layout.calibration = PrintCalibration{};
    // This second call replaces the corner and the rulers that the first one may have left behind.
    if (Fits(layout, page)) return layout;
    // Paper too small for even an inch: the page prints what lands on it.
    layout.horizontalRuler = std::max(layout.horizontalRuler, 1);
    // At least one inch also matters for the arithmetic: CalibrationFromMeasurements divides by
    // the ruler's length.
    layout.verticalRuler = std::max(layout.verticalRuler, 1);
    return layout;
}

// Takes the layout as it stands and decides nothing about fit. If no graphics can be had for the
// page, it draws nothing.
void DrawCalibrationPage(platform::PrinterPage& page, const CalibrationPage& layout) {
    imaging::Graphics graphics(page);
    if (!graphics.Valid()) return;
    // All positions below are device pixels, so the unit must be set before the first line is
    // drawn.
    graphics.SetPageUnitPixels();
    graphics.SetSmoothing(imaging::Smoothing::AntiAlias);
    graphics.SetTextHint(imaging::TextHint::AntiAlias);
    PagePen pen(graphics, layout);
    const Axis& across = pen.Across();
    const Axis& down = pen.Down();

    const double centreX = across.At(CalibrationMarkInches), centreY = down.At(CalibrationMarkInches);
    // The arms are half an inch at the printer's own resolution, without the percentage; what is
    // measured is the centre, which does come from the calibrated axes.
    pen.Horizontal(centreY, centreX - CrossArm * layout.dpiX, centreX + CrossArm * layout.dpiX);
    pen.Vertical(centreX, centreY - CrossArm * layout.dpiY, centreY + CrossArm * layout.dpiY);

    const imaging::Font small = PageFont(TextCell * 0.8 * layout.dpiY, false);
    // Both rulers start at the centre of the cross, which is thus the zero of each.
    DrawRuler(pen, true, layout.horizontalRuler, small);
    DrawRuler(pen, false, layout.verticalRuler, small);

    // The instructions between the two rulers.
    const double left = across.At(CalibrationMarkInches + 0.45);
    // The horizontal ruler's length text ends 0.33 + 0.16 = 0.49 inch below its line, so the
    // instructions start just under it.
    const double top = down.At(CalibrationMarkInches + 0.55);
    // Starting 0.45 inch after the cross and 0.55 shorter than the ruler, the box ends 0.1 inch
    // before the end line: for 6 inches it runs from 0.45 to 5.9. The minimum keeps a usable width
    // beside a ruler of one or two inches, where the box then runs past the end.
    const double width = std::max(1.5, layout.horizontalRuler - 0.55) * layout.dpiX * across.stretch;
    const double height = std::max(1.0, layout.verticalRuler - 0.6) * layout.dpiY * down.stretch;
    const double titleHeight = TitleCell * 1.3 * layout.dpiY;
    pen.Text("Quillory print calibration", PageFont(TitleCell * layout.dpiY, true), left, top, width, titleHeight);
    pen.Text(PageInstructions(layout), PageFont(TextCell * layout.dpiY, false), left, top + titleHeight, width,
             height - titleHeight);
}

// Turns the four typed texts into inches, whichever unit was chosen, and stops at the first field
// that cannot be used with a message naming it. Whether the values are plausible for the page is
// left to CalibrationFromMeasurements.
platform::Result<CalibrationMeasurements> ReadMeasurements(const platform::PageMeasurements& typed) {
    const double inchesPerUnit = typed.unit == platform::LengthUnit::Millimetres ? 1 / MillimetresPerInch : 1;
    // The text is a reference into `typed`, and the pointer to member says where the number goes,
    // so one loop serves all four fields.
    struct Field {
        const std::string& text;
        const char* what;
        double CalibrationMeasurements::*value;
    };
    const Field fields[] = {
        {typed.markFromLeft, "The cross's distance from the left edge", &CalibrationMeasurements::markFromLeft},
        {typed.markFromTop, "The cross's distance from the top edge", &CalibrationMeasurements::markFromTop},
        {typed.horizontalRuler, "The horizontal ruler's length", &CalibrationMeasurements::horizontalRuler},
        {typed.verticalRuler, "The vertical ruler's length", &CalibrationMeasurements::verticalRuler},
    };
    CalibrationMeasurements measured;
    for (const Field& field : fields) {
        // Digits with at most one decimal point or comma, blanks around them.
        std::string text = field.text;
        // A text of blanks alone finds no first character; it becomes empty and is reported as
        // missing rather than as a bad number.
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        if (text.empty()) return platform::Fail(std::string(field.what) + " is missing: type what you measured.");
        // The sign is taken off first so that "-5" gets the message that it must be more than 0,
        // while "-" or "-x" is still refused as not a number.
        const bool negative = text[0] == '-';
        if (negative) text.erase(0, 1);
        int digits = 0, separators = 0;
        bool other = false;
        for (char& c : text) {
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c == '.' || c == ',') {
                ++separators;
                // The loop runs by reference to turn a comma into the point strtod is given. A
                // comma is thus a decimal sign, never a thousands separator: "1,5" is 1.5, and
                // "1,234.5" fails with two separators.
                c = '.';
            } else {
                other = true;
            }
        }
        // Checked before strtod, which would also accept exponents, hexadecimal and "inf", or
        // quietly stop at the first character it can't read. The message quotes field.text, as it
        // was typed.
        if (other || digits == 0 || separators > 1 || text.size() > 12) {
            return platform::Fail(std::string(field.what) + " \"" + field.text +
                                  "\" is not a number: type it in digits, such as 31.8.");
        }
        const double value = std::strtod(text.c_str(), nullptr);
        if (negative || !(value > 0))
            return platform::Fail(std::string(field.what) + " must be more than 0: type what you measured.");
        measured.*field.value = value * inchesPerUnit;
    }
    return measured;
}

// Works out each axis by itself; the result replaces the calibration the page was printed with and
// is not added to it. Example: the margin is 0.25, the cross was meant at 1.25 and measures 1.3,
// and a 6-inch ruler printed at 100 percent measures 6.12. The stretch is 1.02, the shift 1.3 -
// 1.275 = 0.025 and the corner 0.225 / 1.02 - 0.25 = -0.029 inch, giving -3 pixels at 96 dpi and
// 98 percent.
platform::Result<PrintCalibration> CalibrationFromMeasurements(const CalibrationPage& layout,
                                                               const CalibrationMeasurements& measured) {
    struct AxisMeasure {
        Axis axis;
        double printable;     // the printable area's corner from the paper's edge, inches
        int ruler;            // its true length, inches
        double markMeasured;  // inches
        double rulerMeasured;
        double screenDpi;
        const char* edge;
        const char* rulerName;
    };
    const AxisMeasure axes[] = {
        {Across(layout), layout.printableLeft, layout.horizontalRuler, measured.markFromLeft, measured.horizontalRuler,
         layout.screenDpiX, "left", "horizontal"},
        {Down(layout), layout.printableTop, layout.verticalRuler, measured.markFromTop, measured.verticalRuler,
         layout.screenDpiY, "top", "vertical"},
    };
    int offsets[2] = {0, 0}, percents[2] = {100, 100};
    for (int i = 0; i < 2; ++i) {
        const AxisMeasure& a = axes[i];
        // Where the page meant the ruler's end and the cross, from the paper's edge in inches.
        const double rulerMeant = a.ruler * a.axis.stretch;
        // Axis::At counts from the printable area's corner, while the user measures from the
        // paper's edge, so the margin is added.
        const double markMeant = a.printable + a.axis.At(CalibrationMarkInches) / a.axis.dpi;
        const double stretch = a.rulerMeasured / rulerMeant;
        // Tested before the shift, which is computed with the stretch and would otherwise blame
        // the cross for a mistyped ruler.
        if (stretch < LeastStretch || stretch > MostStretch) {
            return platform::Fail("The " + std::string(a.rulerName) + " ruler measured " + BothUnits(a.rulerMeasured) +
                                  ", but it was printed " + BothUnits(rulerMeant) +
                                  " long. Measure it from the centre of the cross to the middle of its end line, "
                                  "and check the unit.");
        }
        // What remains of the cross's distance once the stretch is accounted for; it is negative
        // when the print lies too near the edge.
        const double shift = a.markMeasured - stretch * markMeant;
        if (std::abs(shift) > MostShiftInches) {
            return platform::Fail("The cross measured " + BothUnits(a.markMeasured) + " from the paper's " + a.edge +
                                  " edge, but it was printed " + BothUnits(markMeant) +
                                  " from it. Measure from the edge to the centre of the cross, and check the unit.");
        }
        // The corner where a true printer puts it, the printable area's corner: shift +
        // stretch x (printable + new corner) = printable.
        const double corner = (a.printable - shift) / stretch - a.printable;
        // Offsets are kept in screen pixels, hence the screen's resolution and not the printer's.
        offsets[i] = static_cast<int>(std::lround(corner * a.screenDpi));
        // Whole percentages leave up to half a percent uncorrected, about 0.03 inch over a 6-inch
        // ruler.
        percents[i] = static_cast<int>(std::lround(100 / stretch));
    }
    return PrintCalibration{offsets[0], offsets[1], percents[0], percents[1]};
}

// Prints the page, asks for the measurements until they give a calibration or the user cancels,
// then stores and returns it. The result is empty when nothing was printed or the dialog was
// cancelled.
std::optional<PrintCalibration> CalibratePrinter(platform::WindowId owner, const PrintCalibration& current) {
    const double screenDpiX = platform::ScreenDpiX();
    const double screenDpiY = platform::ScreenDpiY();
    // Filled while printing and kept afterwards, because the measurements make sense only against
    // the layout that was really drawn.
    std::optional<CalibrationPage> printed;
    const PrintOutcome outcome =
        PrintThroughDialog(owner, platform::PageOrientation::Portrait, DocumentName,
                           "The calibration page was not printed.", [&](platform::PrinterPage& page) {
                               printed = LayOutCalibrationPage(current, page, screenDpiX, screenDpiY);
                               DrawCalibrationPage(page, *printed);
                           });
    if (outcome != PrintOutcome::Printed || !printed) return std::nullopt;

    platform::MeasurementRequest request;
    request.owner = owner;
    request.title = "Print calibration";
    request.instructions =
        "Measure the calibration page just printed: from the paper's left and top edges to the "
        "centre of the cross, and each ruler from the centre of the cross to the middle of its "
        "end line. On a true print the cross is " +
        BothUnits(TrueMarkFromLeft(*printed)) + " from the left and " + BothUnits(TrueMarkFromTop(*printed)) +
        " from the top; the rulers are " + BothUnits(printed->horizontalRuler) + " and " +
        BothUnits(printed->verticalRuler) + " long.";
    for (;;) {
        std::optional<platform::PageMeasurements> typed = platform::ShowMeasurementDialog(request);
        if (!typed) return std::nullopt;
        request.initial = *typed;  // asked again, the boxes keep what was typed
        platform::Result<CalibrationMeasurements> measured = ReadMeasurements(*typed);
        // A reading error is carried over into the calibration's result, so that one test below
        // reports both kinds of failure and asks again.
        platform::Result<PrintCalibration> calibration =
            measured ? CalibrationFromMeasurements(*printed, measured.Value())
                     : platform::Result<PrintCalibration>(platform::Fail(measured.ErrorMessage()));
        if (!calibration) {
            platform::ReportFailure(Caption, "These measurements cannot be used. " + calibration.ErrorMessage());
            continue;
        }
        const PrintCalibration& result = calibration.Value();
        // Each write runs only if the one before it succeeded, so `stored` keeps the first failure
        // for the message.
        platform::Result<void> stored = platform::WriteSettingNumber("HORZ_OFF", result.horizontalOffset);
        if (stored) stored = platform::WriteSettingNumber("VERT_OFF", result.verticalOffset);
        if (stored) stored = platform::WriteSettingNumber("HORZ_PCT", result.horizontalPercent);
        if (stored) stored = platform::WriteSettingNumber("VERT_PCT", result.verticalPercent);
        if (!stored) {
            platform::ReportFailure(Caption, "The print calibration " + CalibrationText(result) +
                                                 " was worked out but not kept. " + stored.ErrorMessage());
        } else {
            platform::ShowMessageBox(owner,
                                     "The print calibration is now " + CalibrationText(result) +
                                         ". Print the calibration page again to check it: the cross and the "
                                         "rulers should measure what the page says.",
                                     Caption, platform::MessageButtons::Ok, platform::MessageIcon::Information);
        }
        // Returned whether or not the settings could be written; the user has been told which of
        // the two happened.
        return result;
    }
}

}  // namespace output
