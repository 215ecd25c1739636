#pragma once

// A round dot of one colour filling a square of `lado` px: a state light beside a row's text.

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace tolvan {

class PuntoDeColor : public QWidget {
public:
    PuntoDeColor(QColor color, int lado, QWidget* padre) : QWidget(padre), color_(std::move(color)) {
        setFixedSize(lado, lado);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

}  // namespace tolvan
