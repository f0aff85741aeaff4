// What only a VST3 host reads: the program list of the plug-in's component.

#include "BundleUnderTest.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{

// The program list a VST3 host (and Steinberg's validator) reads from the
// plug-in's component, through the hosted instance's VST3 interface.
struct ProgramList final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IUnitInfo* units = nullptr;
        if (component == nullptr ||
            component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk)
            return;
        for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units->getProgramListInfo (i, info) != Steinberg::kResultOk)
                continue;
            for (Steinberg::int32 k = 0; k < info.programCount; ++k)
            {
                Steinberg::Vst::String128 name {};
                units->getProgramName (info.id, k, name);
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }
        units->release();
    }

    juce::StringArray names;
};

TEST (VST3Host, TheOneProgramHasAName)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;

    ProgramList programs;
    plugin->getExtensions (programs);
    EXPECT_EQ (programs.names, juce::StringArray ({ "Predeterminado" }));
}

} // namespace
