#pragma once
// When the chart window makes its picture again. A change in the main window
// seldom comes alone (a load refills the grid, the selectors and the title
// line at once), and a hidden window has no picture to keep up to date: the
// picture is made once the changes of the moment are all in, or when a
// hidden window is shown.
namespace vx {

class LiveUpdates {
 public:
  // Something the chart is made of changed. True when the window should ask
  // for an update at the next pass of the event loop: it is shown and has
  // not asked yet.
  bool Changed(bool shown);
  // The window was shown: true when its picture is out of date.
  bool Shown();
  // True while the picture is out of date: it is made before it is drawn,
  // saved or copied.
  bool Stale() const { return stale_; }
  // The picture was made from the inputs as they are now.
  void Updated();

 private:
  bool stale_ = true;
  bool asked_ = false;
};

}  // namespace vx
