#pragma once
#include <QWidget>

namespace vx {

class TOrderForm;

// The white box the sketch of the selected position is drawn into.
class TSketchBox : public QWidget {
    Q_OBJECT
public:
    explicit TSketchBox(TOrderForm* form);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TOrderForm* Form;
};

} // namespace vx
