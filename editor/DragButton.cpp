#include "DragButton.h"

namespace tq::ui
{

namespace
{
// Far enough that a press with a shaky hand is not a drag (design units).
constexpr int dragThreshold = 7;
} // namespace

void DragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void DragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    if (dragStarted || e.getDistanceFromDragStart() < dragThreshold || makeFile == nullptr)
        return;

    dragStarted = true;
    const auto file = makeFile();
    if (! file.existsAsFile())
        return;
    if (startDrag != nullptr)
        startDrag (file);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, nullptr);
}

} // namespace tq::ui
