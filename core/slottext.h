#pragma once

class QFont;
class QWidget;

// The width a chosen slot takes in `font`: a day ("yyyy-MM-dd"), a blank and a period ("09:00-12:00"),
// as the date buttons and fields show it. Their pixel sizes are least sizes; they grow to this.
int slotTextWidth(const QFont &font);

// Lets the push buttons in `root` that have no least width of their own shrink to their text (the
// style's 80 pixels would make a small screen's selection window wider than the screen).
void letButtonsShrinkToText(QWidget *root);
