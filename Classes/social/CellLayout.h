#pragma once
// A recycled list cell keeps the nodes of whatever row it showed last and only takes the new
// row's pictures and texts. Rows of the social lists differ in where their labels stand and how
// large they are, so a cell is laid out again from its row's description each time it is shown.
#include <vector>

#include "eng/Label.h"
#include "eng/Node.h"
#include "eng/TableViewCell.h"
#include "ui/ZembaTableview.h"

inline void relayoutCell(eng::TableViewCell& cell, const std::vector<eng::Vec2>& picturePlaces,
                         const std::vector<LABEL>& labels, const std::vector<eng::Vec2>& labelPlaces,
                         const std::vector<eng::Vec2>& buttonPlaces) {
  if (eng::Node* group = cell.getChildByTag(ZembaTableview::kPictureGroupTag)) {
    for (size_t j = 0; j < picturePlaces.size(); ++j)
      if (eng::Node* p = group->getChildByTag(ZembaTableview::kFirstPictureTag + static_cast<int>(j)))
        p->setPosition(picturePlaces[j]);
  }
  if (eng::Node* group = cell.getChildByTag(ZembaTableview::kLabelGroupTag)) {
    for (size_t i = 0; i < labels.size() && i < labelPlaces.size(); ++i) {
      auto* label = group->getChildByTag<eng::Label>(ZembaTableview::kFirstLabelTag + static_cast<int>(i));
      if (!label) continue;
      const LABEL& r = labels[i];
      label->setFontSize(static_cast<float>(r.size));
      label->setDimensions(r.boxed ? r.box : eng::Size());
      label->setHorizontalAlignment(r.boxed ? static_cast<eng::TextHAlign>(r.alignment) : eng::TextHAlign::Left);
      label->setAnchorPoint(r.anchor);
      label->setColor(r.colour);
      label->setPosition(labelPlaces[i]);
    }
  }
  if (eng::Node* group = cell.getChildByTag(ZembaTableview::kButtonGroupTag)) {
    for (size_t j = 0; j < buttonPlaces.size(); ++j)
      if (eng::Node* menu = group->getChildByTag(ZembaTableview::kFirstButtonTag + 2 * static_cast<int>(j)))
        menu->setPosition(buttonPlaces[j]);
  }
}

// The cell a cell button sits in: button, its menu, the button group, the cell.
inline eng::TableViewCell* cellOfButton(eng::Node* button) {
  eng::Node* n = button;
  for (int i = 0; n && i < 3; ++i) n = n->getParent();
  return dynamic_cast<eng::TableViewCell*>(n);
}
