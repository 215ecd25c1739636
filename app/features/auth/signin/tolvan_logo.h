#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tolvan {

// The product logo: the square logo image at the given size, corners rounded at 22 %.
// Where the image asset is missing, the same square is drawn in the accent colour with
// the product's initial.
class TolvanLogo : public QWidget {
    Q_OBJECT
public:
    explicit TolvanLogo(int size, QWidget* parent = nullptr);

    // The folder of the application's assets (holds logo/tolvan_logo_512.png).
    static void setAssetsPath(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    QPixmap imagen_;
};

}  // namespace tolvan
