#pragma once
// A small always-on-top progress window (a title line, a bar and an optional Cancel button) for
// a caller that is busy. The window lives on the GUI thread. Calls from other threads are handed
// to it without waiting (the GUI thread may be waiting for the caller), so the window follows
// once the GUI thread runs its event loop; calls from the GUI thread repaint the window alone
// whenever the bar moves and dispatch no input to other windows. The caller polls Cancelled.
// A job on a worker whose GUI thread waits in a modal loop shows a TProgressForm
// (progress_form.h) instead.
#include <QString>
#include <QWidget>
#include <memory>

namespace lumora::common {

// Sizes are given at 96 dots per inch: n x dpi / 96, rounded half away from zero.
int ScaleToDpi(int n, int dpi);
// The client area of the window at the given dots per inch.
QSize ProgressClientSize(int dpi, bool showCancel);

class TProgressWndThread {
public:
    static constexpr int BarRange = 1000;
    static constexpr int ThrottleMs = 30;

    // aMax 0 or below counts as 1.
    TProgressWndThread(const QString& aTitle, double aMax, bool aShowCancel);
    ~TProgressWndThread();
    TProgressWndThread(const TProgressWndThread&) = delete;
    TProgressWndThread& operator=(const TProgressWndThread&) = delete;

    void SetTitle(const QString& aTitle); // the caption; the text line keeps its text
    void SetText(const QString& aText);
    void SetMax(double aMax);
    void Restart(const QString& aTitle, double aMax);
    // The bar follows at once when the value reaches the maximum, else at most every 30 ms.
    void SetPosition(double aValue, const QString& aText = QString());
    void StepBy(double aDelta, const QString& aText = QString());
    void StepIt(const QString& aText = QString());

    bool Cancelled() const;
    double Position() const;

    // The window (GUI thread only; for tests and for placing it); null when it does not exist.
    QWidget* Window() const;

    struct State;

private:
    void UpdateBar(bool force);

    std::shared_ptr<State> state_;
    long long lastSendTick_ = -1000000;
};

} // namespace lumora::common
