// Layouts set on the bundle's VST3 wrapper as any host sets them: through the
// component's IAudioProcessor, with no framework of the host's in between.
// In the sanitizer tree the bundle is built with AddressSanitizer and
// UndefinedBehaviorSanitizer, so undefined behaviour in the wrapper's speaker
// code ends this test; in the Release tree it checks the same answers.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>

namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
}

namespace
{
    using namespace Steinberg;

    // The bundle's one shared library, Contents/<architecture>-linux/<name>.so.
    std::filesystem::path bundleLibrary()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator (std::filesystem::path (TCT_VST3_BUNDLE) / "Contents"))
            if (entry.path().extension() == ".so")
                return entry.path();

        return {};
    }

    // The bundle loaded as a host loads it, its audio component created and
    // initialised; all of it released again at the end.
    class LoadedComponent
    {
    public:
        LoadedComponent()
        {
            library = dlopen (bundleLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            using ModuleEntry = bool (*) (void*);
            using GetFactory = IPluginFactory* (PLUGIN_API*) ();
            const auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
            const auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
            if (entry == nullptr || getFactory == nullptr || ! entry (library))
                return;
            entered = true;

            factory = getFactory();
            if (factory == nullptr)
                return;

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};
                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                    && factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                    break;
            }

            if (component != nullptr && component->initialize (nullptr) == kResultOk)
                component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
        }

        ~LoadedComponent()
        {
            if (processor != nullptr)
                processor->release();
            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
            if (factory != nullptr)
                factory->release();
            if (entered)
                if (const auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                    exit();
            if (library != nullptr)
                dlclose (library);
        }

        void* library = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
    };
}

TEST (WrapperSpeakerLayouts, SixtyFourChannelsInAndOutAreTakenAndReportedBack)
{
    const LoadedComponent plugin;
    ASSERT_NE (plugin.library, nullptr) << dlerror();
    ASSERT_NE (plugin.processor, nullptr) << "no audio processor in " << bundleLibrary();

    struct Case { const char* what; Vst::SpeakerArrangement in, out; };
    const Case cases[] = {
        { "64 in, 64 out", ~Vst::SpeakerArrangement {}, ~Vst::SpeakerArrangement {} },
        { "stereo in, 64 out", Vst::SpeakerArr::kStereo, ~Vst::SpeakerArrangement {} },
        { "64 in, mono out", ~Vst::SpeakerArrangement {}, Vst::SpeakerArr::kMono },
        { "stereo again", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto in = c.in, out = c.out;
        EXPECT_EQ (plugin.processor->setBusArrangements (&in, 1, &out, 1), kResultTrue);

        Vst::SpeakerArrangement inNow = 0, outNow = 0;
        ASSERT_EQ (plugin.processor->getBusArrangement (Vst::kInput, 0, inNow), kResultTrue);
        ASSERT_EQ (plugin.processor->getBusArrangement (Vst::kOutput, 0, outNow), kResultTrue);
        EXPECT_EQ (inNow, c.in);
        EXPECT_EQ (outNow, c.out);
    }
}
