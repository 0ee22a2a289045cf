#pragma once

class QFont;

// The width a chosen slot takes in `font`: a day ("yyyy-MM-dd"), a blank and a period ("09:00-12:00"),
// as the date buttons and fields show it. Their pixel sizes are least sizes; they grow to this.
int slotTextWidth(const QFont &font);
