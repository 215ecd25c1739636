#pragma once

// The demo mode's recording panel: it does not touch the microphone; it counts the seconds
// since it opened, shows a recording look and, on "Detener y enviar", closes with them.

#include <QWidget>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/clock.h"
#endif

#include <optional>

class QToolButton;

namespace tolvan {

class AudioRecorderDialog : public QWidget {
    Q_OBJECT
public:
    explicit AudioRecorderDialog(QWidget* ventana, Clock& clock = Clock::system());
    ~AudioRecorderDialog() override;

    int segundos() const { return segundos_; }
    QRect panel() const;
    // The height of level bar i (0 to 17) at s seconds.
    static int altoDeBarra(int segundos, int i);
    // "00:00", "01:15", "100:00".
    static QString tiempo(int segundos);

    void _stopAndSend();
    // Dismissed without the stop button.
    void descartar();

Q_SIGNALS:
    void terminado(std::optional<int> segundos);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void _start();
    void cerrarCon(std::optional<int> segundos);

    Clock& clock_;
    Timer timer_;
    int segundos_ = 0;
    bool cerrado_ = false;
    QToolButton* detener_;
};

}  // namespace tolvan
