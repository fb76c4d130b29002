#pragma once
// A page's tooltips as text. The engine hands an element's title to its view as the view's
// tooltip, as the page wrote it; Qt shows a tooltip that looks like markup as markup, and would
// load the file an <img> in it names.

class QWidget;

namespace zarvo {

// From now on, a tooltip set on view by anyone but the program's own code shows as the text it is.
void keepToolTipsPlain(QWidget *view);

} // namespace zarvo
