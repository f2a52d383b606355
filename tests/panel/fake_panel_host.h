/*
 * Lets a test play the host: the constructor points the module's service tables at tables of
 * lambdas held in the fake, and these note what they are given in public fields for the test to
 * read. The lambdas cannot capture the fake, so they find it through one static pointer, which the
 * constructor sets and the destructor clears. Control also runs the other way: applyPreset and
 * savePreset call the callbacks that the module handed over when it subscribed, so a subscription
 * has to exist first. Presets travel as a list of typed words, pictures as plain float arrays.
 */
#pragma once

// FakePanelHost: the panel, message, shelf and image services a host offers
// the panel code, recording every call. Installs itself into the module's
// services while it lives (one at a time) and restores the previous tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/host_services.h"
#include "host/plugin_interface.h"

namespace gc::testing {

// A host picture: width × height RGB floats, with a count of reads and writes.
struct FakePicture {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;

  // Rows follow one another with three floats a pixel: in a picture 4 wide, pixel (1, 2) starts at
  // (2 × 4 + 1) × 3 = 27. Nothing checks the range here, so callers must keep x and y inside the
  // picture.
  float* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3]; }
  float green(int x, int y) { return at(x, y)[1]; }
};

// The values of a preset as a host's save state stores them, in order.
using PresetWord = std::variant<std::int32_t, float>;

// Save state appending to words; load state reading them back in order. A
// read past the end or of the other kind delivers nothing (returns 0).
struct FakePresetStream {
  std::vector<PresetWord> words;
  size_t readPosition = 0;

  // The state holds a bare pointer to this stream, which must stay alive and in place while the
  // state is in use. Saving again appends after the earlier words.
  GCSaveState saveState() {
    return {this,
            [](void* s, const std::int32_t* v, int n) {
              for (int i = 0; i < n; ++i) static_cast<FakePresetStream*>(s)->words.emplace_back(v[i]);
              return n;
            },
            [](void* s, const float* v, int n) {
              for (int i = 0; i < n; ++i) static_cast<FakePresetStream*>(s)->words.emplace_back(v[i]);
              return n;
            }};
  }

  GCLoadState loadState() {
    // Rewinding here lets one stream be applied several times.
    readPosition = 0;
    return {this, [](void* s, std::int32_t* v, int n) { return static_cast<FakePresetStream*>(s)->read(v, n); },
            [](void* s, float* v, int n) { return static_cast<FakePresetStream*>(s)->read(v, n); }};
  }

 private:
  // Stops at the first word of the other kind without consuming it. With the words int, int,
  // float, a request for three ints returns 2 and leaves the float as the next word.
  template <typename T>
  int read(T* values, int count) {
    int done = 0;
    while (done < count && readPosition < words.size() && std::holds_alternative<T>(words[readPosition])) {
      values[done++] = std::get<T>(words[readPosition++]);
    }
    return done;
  }
};

class FakePanelHost {
 public:
  // Panel service.
  bool givePanel = true;
  int panelKind = -1;
  const GCPanelControl* controls = nullptr;
  const GCPanelHint* hints = nullptr;
  // Starts at 1, so a 0 found here after construction shows that a hint call passed it.
  unsigned long hintId = 1;
  const GCPanelDataDesc* description = nullptr;
  GCPanelGetFunc get = nullptr;
  GCPanelSetFunc set = nullptr;
  void* userData = nullptr;
  int refreshes = 0;

  // Message service.
  std::vector<std::pair<std::string, std::string>> infos;
  std::vector<std::pair<std::string, std::string>> errors;

  // Shelf service.
  struct Subscription {
    std::string title;
    std::string subtitle;
    void* userData;
    int flags;
    GCShelfLoadOkFunc loadOk;
    GCShelfLoadFunc load;
    GCShelfSaveFunc save;
  };
  // Unsubscribing does not remove an entry, so positions keep matching the client handles. A new
  // subscription can move the entries and invalidate a reference got from lastSubscription().
  std::vector<Subscription> subscriptions;
  std::vector<GCShelfClient> unsubscribed;
  bool shelfOpen = false;
  int opens = 0;
  int closes = 0;
  std::vector<std::pair<GCShelfClient, GCImageID>> presetsAdded;

  // Image service.
  bool giveImage = true;
  // An image handle is the picture's address, and owning each picture through a pointer keeps that
  // address fixed while the vector grows. Destroying an image is merely counted, so its pixels can
  // still be read afterwards.
  std::vector<std::unique_ptr<FakePicture>> pictures;
  std::vector<int> createdTypes;
  int picturesDestroyed = 0;

  // saved_ copies the tables before the body replaces them; the destructor puts that copy back.
  FakePanelHost() : saved_(host::hostServices()) {
    current() = this;
    host::HostServices& services = host::hostServices();
    services.panel = &panelFuncs_;
    services.messages = &messageFuncs_;
    services.shelf = &shelfFuncs_;
    services.image = &imageFuncs_;
  }
  ~FakePanelHost() {
    // This runs before the members are destroyed, so the services stop pointing at this object's
    // tables while those still exist.
    host::hostServices() = saved_;
    current() = nullptr;
  }
  FakePanelHost(const FakePanelHost&) = delete;
  FakePanelHost& operator=(const FakePanelHost&) = delete;

  // The handle the fake gives for its one panel.
  GCPanelID panelHandle() { return &panelToken_; }

  // The client handle of subscription number i (1, 2, … in order).
  static GCShelfClient clientHandle(size_t i) { return reinterpret_cast<GCShelfClient>(static_cast<std::uintptr_t>(0x1000 + i)); }

  const Subscription& lastSubscription() const { return subscriptions.back(); }

  // Applies a preset through the last subscription, as the host does.
  void applyPreset(FakePresetStream& stream, const char* fileName = "tree.preset") {
    const Subscription& s = lastSubscription();
    ASSERT_EQ(s.loadOk(s.userData), 1);
    const GCLoadState load = stream.loadState();
    s.load(s.userData, &load, fileName, nullptr);
  }

  // Asks the last subscription for a preset record.
  FakePresetStream savePreset() {
    FakePresetStream stream;
    const Subscription& s = lastSubscription();
    const GCSaveState save = stream.saveState();
    s.save(s.userData, &save, "tree.preset");
    return stream;
  }

  static FakePicture& picture(GCImageID image) { return *static_cast<FakePicture*>(image); }

 private:
  static FakePanelHost*& current() {
    static FakePanelHost* host = nullptr;
    return host;
  }
  // Needs a living fake: before construction and after destruction the pointer is null.
  static FakePanelHost& self() { return *current(); }

  int panelToken_ = 0;
  host::HostServices saved_;

  GCPanelFuncs panelFuncs_{
      [](int kind, const GCPanelControl* list) -> GCPanelID {
        // Noted before the answer is chosen, so a refused panel leaves its kind and controls on
        // record too.
        self().panelKind = kind;
        self().controls = list;
        return self().givePanel ? self().panelHandle() : nullptr;
      },
      [](GCPanelID) {},
      [](GCPanelID, const GCPanelDataDesc* desc, GCPanelGetFunc g, GCPanelSetFunc s) {
        self().description = desc;
        self().get = g;
        self().set = s;
      },
      [](GCPanelID, unsigned long id, const GCPanelHint* list) {
        self().hintId = id;
        self().hints = list;
      },
      [](GCPanelID, unsigned long, void* data) { self().userData = data; },
      [](GCPanelID, unsigned long) { return self().userData; },
      [](GCPanelID panel) {
        EXPECT_EQ(panel, self().panelHandle());
        ++self().refreshes;
      },
  };

  // The functions stand in the order of the table's members. The first two take the same
  // arguments, so swapping them would still compile but file errors as infos. Null texts are
  // stored as empty ones.
  GCMessageFuncs messageFuncs_{
      [](const char* a, const char* b) { self().infos.emplace_back(a ? a : "", b ? b : ""); },
      [](const char* a, const char* b) { self().errors.emplace_back(a ? a : "", b ? b : ""); },
      [](const char*, const char*) {},
  };

  GCShelfFuncs shelfFuncs_{
      [](const char* title, const char* subtitle, void* data, int flags, GCShelfLoadOkFunc ok, GCShelfLoadFunc load,
         GCShelfSaveFunc save) {
        self().subscriptions.push_back({title, subtitle, data, flags, ok, load, save});
        // The size is read after the push, so the first subscription gets handle 0x1001.
        return clientHandle(self().subscriptions.size());
      },
      [](GCShelfClient c) { self().unsubscribed.push_back(c); },
      [](GCShelfClient) {
        self().shelfOpen = true;
        ++self().opens;
      },
      [](GCShelfClient) { return self().shelfOpen ? 1 : 0; },
      [](GCShelfClient) {
        self().shelfOpen = false;
        ++self().closes;
      },
      [](GCShelfClient c, GCImageID image, const char**) {
        self().presetsAdded.emplace_back(c, image);
        return 1;
      },
  };

  GCImageFuncs imageFuncs_{
      [](int width, int height, int type) -> GCImageID {
        self().createdTypes.push_back(type);
        if (!self().giveImage) return nullptr;
        auto p = std::make_unique<FakePicture>();
        p->width = width;
        p->height = height;
        // Filled with a marker so that a missed clear shows.
        p->rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0.5f);
        self().pictures.push_back(std::move(p));
        return self().pictures.back().get();
      },
      [](GCImageID) { ++self().picturesDestroyed; },
      [](GCImageID image, int x, int y, const float rgb[3]) {
        FakePicture& p = picture(image);
        // A pixel outside fails the test and is dropped, since at() would land in a neighbouring
        // row or beyond the array.
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") set outside the picture";
          return;
        }
        for (int k = 0; k < 3; ++k) p.at(x, y)[k] = rgb[k];
      },
      [](GCImageID image, int x, int y, float rgb[3]) {
        FakePicture& p = picture(image);
        // After a failed read the caller's rgb keeps its old values.
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") read outside the picture";
          return;
        }
        for (int k = 0; k < 3; ++k) rgb[k] = p.at(x, y)[k];
      },
  };
};

}  // namespace gc::testing
