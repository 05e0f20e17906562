#pragma once
// What the engine shows or asks on screen goes through this narrow interface.
// The Qt window implements it; tests record it. Controls are addressed by
// their names in the window ("lblPoint", "cmdOK", ...), so that the engine
// needs no widget types. Every method has a harmless default, so a view only
// overrides what it cares about, and a new method never breaks an old view.
#include <string>
#include <string_view>

#include "base/Colours.h"

namespace lyravo::song::library {
class OpenSaveChoice;
}

namespace lyravo::app {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Align { Left, Center, Right };

// Colours are named in base/Colours.h; the view's methods take them packed.
using base::kColorButtonFace;
using base::kColorButtonText;
using base::kColorWindowBackground;
using base::rgb;
// A font family name that means "the system's fixed-pitch font".
constexpr std::string_view kFixedPitchFamily = "(fixed pitch)";

class View {
 public:
  virtual ~View() = default;

  // Control properties, by control name. Texts are UTF-8 with CR LF line
  // breaks; "&" marks the access key of buttons and menus. The name
  // "frmMain" addresses the window itself (its caption).
  virtual void setText(std::string_view control, std::string_view text) {}
  virtual void setVisible(std::string_view control, bool visible) {}
  virtual void setEnabled(std::string_view control, bool enabled) {}
  virtual void setForeColor(std::string_view control, unsigned rgb) {}
  virtual void setBackColor(std::string_view control, unsigned rgb) {}
  virtual void setChecked(std::string_view control, bool checked) {}  // menu items, options, check boxes
  // Position and size on the window's logical 12000 x 8295 grid.
  virtual void setGeometry(std::string_view control, int left, int top, int width, int height) {}
  virtual void setFocus(std::string_view control) {}
  // Which button answers Enter (default) and Escape (cancel).
  virtual void setDefaultButton(std::string_view control) {}
  virtual void setCancelButton(std::string_view control) {}
  // Fonts: size in points on the logical grid (the window multiplies it by
  // its vertical scale, as it does for geometry).
  virtual void setFontSize(std::string_view control, double points) {}
  // The size last given (or the control's own size), so that a caption
  // borrowed for a while can be given its size back; 0 when unknown.
  virtual double fontSize(std::string_view control) const { return 0; }
  virtual void setFontBold(std::string_view control, bool bold) {}
  virtual void setAlignment(std::string_view control, Align align) {}
  // Font family of a control, and whether the screen offers a family (the
  // note list wants a fixed-pitch font so that its columns line up: the
  // family kFixedPitchFamily stands for the screen's own fixed-pitch font,
  // whatever it is called there).
  virtual void setFontName(std::string_view control, std::string_view family) {}
  virtual std::string fontName(std::string_view control) const { return {}; }
  virtual bool fontAvailable(std::string_view family) const { return false; }
  // Current text of a control (text boxes, labels, buttons).
  virtual std::string text(std::string_view control) const { return {}; }
  // Sliders: range and value.
  virtual void setRange(std::string_view control, int min, int max) {}
  virtual void setValue(std::string_view control, int value) {}
  virtual int value(std::string_view control) const { return 0; }
  virtual bool isChecked(std::string_view control) const { return false; }
  virtual bool isVisible(std::string_view control) const { return false; }
  virtual bool isEnabled(std::string_view control) const { return false; }
  // Pictures (Image1, Image2): false when the file cannot be shown, which
  // leaves the picture as it was.
  virtual bool loadPicture(std::string_view control, const std::string& path) { return false; }
  virtual void clearPicture(std::string_view control) {}

  // List boxes, by control name. Indexes count from 0; -1 is "no selection".
  virtual void clearList(std::string_view list) {}
  virtual void addListItem(std::string_view list, std::string_view item) {}
  virtual int listCount(std::string_view list) const { return 0; }
  virtual std::string listItem(std::string_view list, int index) const { return {}; }
  virtual int listIndex(std::string_view list) const { return -1; }
  virtual void setListIndex(std::string_view list, int index) {}
  virtual void removeListItem(std::string_view list, int index) {}
  // Scrolls so that item `index` is the top visible item.
  virtual void setListTopIndex(std::string_view list, int index) {}
  // The top visible item, so that two parallel lists can scroll together.
  virtual int listTopIndex(std::string_view list) const { return 0; }

  // --- Drawing on the work area --------------------------------------------
  // Lines and texts painted straight onto the window behind its controls, at
  // the logical grid's coordinates, as a pen on paper: each one stays until
  // the area is cleared, and drawing over a mark in the paper's colour is
  // how a part of the drawing is erased. Widths are in screen pixels, text
  // sizes in points on the grid (the window scales both positions and fonts).
  enum class LineStyle { Solid, Dotted, Dashed };
  // Shows the drawing area painted in `paper` and empty (clearing what was
  // drawn); hideDrawing() takes the area away and gives the window back.
  virtual void clearDrawing(unsigned paper) {}
  virtual void hideDrawing() {}
  virtual void drawLine(int x1, int y1, int x2, int y2, unsigned rgb, int width, LineStyle style) {}
  // `text` with its top left corner at (x, y).
  virtual void drawText(int x, int y, std::string_view text, unsigned rgb, double points) {}

  // Modal questions; the texts come from the message table.
  virtual Answer messageBox(std::string_view text, std::string_view title, Buttons buttons) {
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
  }
  virtual std::string inputBox(std::string_view prompt, std::string_view title,
                               std::string_view initial) {
    return std::string(initial);
  }
  // The file choice window, modal: the musician's choice (or cancel) is
  // left in `choice`. Without a window nothing is chosen.
  virtual void showFileChoice(song::library::OpenSaveChoice& choice);
  virtual void beep() {}
  virtual void setClipboardText(std::string_view text) {}
  // Lets the window handle its pending events (keys, mouse) inside a long loop.
  virtual void processEvents() {}
  // Closes the main window as its close box does (stop, save, quit).
  virtual void closeWindow() {}

  // --- Score pages --------------------------------------------------------
  // The display area "Picture4" shows two staff systems of the score's page
  // pictures, one in each half. A score's pages are read and scaled once,
  // when it opens (and again by the window itself when its size changes);
  // painting a band only names the strip of a page to show, and the window
  // draws it at its next repaint, never inside the play tick.
  // Forgets the pages of the previous score.
  virtual void clearScorePages() {}
  // Page `page` (1..) of the score that opens; false when the file is no
  // picture the window can read.
  virtual bool loadScorePage(int page, const std::string& path) { return false; }
  // Shows a strip of a page in one half of the display area: `top` and
  // `height` are fractions of the page's height as the page is read
  // upright; `orientation` says how the picture lies in its file (0
  // upright, 1 turned half a turn, 2 mirrored top to bottom, 3 mirrored
  // left to right) and the strip is drawn turned back accordingly.
  struct ScoreStrip {
    int page = 0;
    double top = 0;
    double height = 0;
    int orientation = 0;
  };
  virtual void paintScoreBand(bool lowerHalf, const ScoreStrip& strip) {}
  // Both halves empty.
  virtual void clearScoreArea() {}
};

}  // namespace lyravo::app
