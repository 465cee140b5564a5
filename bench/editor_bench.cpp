// Costs of the rich-text editor on a 50 KB drop: opening it (Delta -> text buffer) and one typed
// character (key press -> formatting of the new text -> Delta of the whole buffer ->
// signalChanged). Needs a display: bench/run.sh runs it inside scripts/test-session.sh.
#include <benchmark/benchmark.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/delta_document.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/frame/ui_context.h"

namespace {

using zorv::Json;

// A drop of about 50 KB of text in every format the editor shows, with a few colours and images
// it only carries: headings, paragraphs with marks and links, lists, checklists, quotes, code.
Json richDrop(bool images = true, std::size_t textBytes = 50 * 1024) {
  static const std::vector<std::string> kWords = {
      "notes",  "plan",   "meeting", "river",  "garden", "letter", "draft",  "summer",  "station",
      "budget", "window", "travel",  "memory", "stone",  "coffee", "review", "morning", "idea"};
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const auto words = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0)
        text += ' ';
      text += kWords[next() % kWords.size()];
    }
    return text;
  };
  Json ops = Json::array();
  std::size_t size = 0;
  const auto add = [&](Json insert, Json attributes = nullptr) {
    if (insert.is_string())
      size += insert.get_ref<const std::string&>().size();
    Json op = {{"insert", std::move(insert)}};
    if (!attributes.is_null())
      op["attributes"] = std::move(attributes);
    ops.push_back(std::move(op));
  };
  // The end test sits in the body: clang cannot see that add() grows size.
  for (int block = 0;; ++block) {
    if (size >= textBytes)
      break;
    add(words(4));
    add("\n", {{"header", 3}});
    for (int paragraph = 0; paragraph < 2; ++paragraph) {
      add(words(12) + " ");
      add(words(2), {{"bold", true}});
      add(" " + words(8) + " ");
      add(words(3), {{"italic", true}});
      add(" " + words(5) + " ");
      add(words(2), {{"link", "https://example.com/" + std::to_string(block)}});
      add(" " + words(6) + " ");
      add(words(1), {{"code", true}});
      add(" " + words(4) + " ");
      add(words(2), {{"color", "#e60000"}});
      add(" " + words(10) + ".\n");
    }
    for (const char* kind : {"bullet", "ordered", "unchecked", "checked"}) {
      for (int item = 0; item < 3; ++item) {
        add(words(6));
        Json line = {{"list", kind}};
        if (item == 1)
          line["indent"] = 1;
        add("\n", line);
      }
    }
    add(words(20));
    add("\n", {{"blockquote", true}});
    for (int line = 0; line < 3; ++line) {
      add("let " + words(1) + " = " + std::to_string(line) + ";");
      add("\n", {{"code-block", true}});
    }
    if (images && block % 4 == 0) {
      add(Json{{"image", "https://example.com/picture" + std::to_string(block) + ".png"}});
      add("\n");
    }
  }
  return ops;
}

// The editor in a shown window, as on the drop screen.
struct EditorFixture {
  EditorFixture() {
    window.set_default_size(1200, 800);
    context.emplace(zorv::UiContext{.window = &window});
    editor = Gtk::make_managed<zorv::RichTextEditor>();
    window.add(*editor);
    window.show_all();
    editor->signalChanged().connect([this](const Json& delta) {
      ++changes;
      lastSize = delta.size();
    });
    pump();
  }
  ~EditorFixture() {
    window.remove();
    pump();
  }
  static void pump() {
    while (Gtk::Main::events_pending())
      Gtk::Main::iteration(false);
  }
  // A key press and release on the text view, as typing sends them.
  void typeKey(guint keyval) {
    Gtk::TextView& view = editor->textView();
    GdkWindow* target = view.get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(target));
      event->key.send_event = TRUE;
      event->key.keyval = keyval;
      gdk_event_set_device(
          event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(GTK_WIDGET(view.gobj()), event);
      gdk_event_free(event);
    }
  }

  Gtk::Window window;
  std::optional<zorv::ScopedUiContext> context;
  zorv::RichTextEditor* editor = nullptr;
  int changes = 0;
  std::size_t lastSize = 0;
};

void normaliseDrop(benchmark::State& state) {
  const Json drop = richDrop();
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::normalizeDelta(drop));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drop.dump().size()));
}
BENCHMARK(normaliseDrop)->Unit(benchmark::kMillisecond);

void openDrop(benchmark::State& state) {
  EditorFixture fixture;
  const Json drop = richDrop();
  for (auto _ : state)
    fixture.editor->setDelta(drop);
  state.counters["ops"] = static_cast<double>(drop.size());
  state.counters["chars"] = static_cast<double>(zorv::DeltaDocument::fromJson(drop).length());
}
BENCHMARK(openDrop)->Unit(benchmark::kMillisecond);

// Opening until the text is laid out and drawn (the window's pending work is done).
void openDropAndShow(benchmark::State& state) {
  EditorFixture fixture;
  const Json drop = richDrop();
  for (auto _ : state) {
    fixture.editor->setDelta(drop);
    EditorFixture::pump();
  }
}
BENCHMARK(openDropAndShow)->Unit(benchmark::kMillisecond);

// The same amount of text without any formatting, for comparison.
Json plainDrop() {
  std::string text;
  for (const Json& op : richDrop()) {
    if (op["insert"].is_string())
      text += op["insert"].get<std::string>();
  }
  return Json::array({Json{{"insert", text}}});
}

// Opening until the first frame with the text is drawn (the rest is laid out while idle).
void openFirstFrame(benchmark::State& state, const Json& drop) {
  EditorFixture fixture;
  bool drawn = false;
  fixture.editor->textView().signal_draw().connect(
      [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      true);
  for (auto _ : state) {
    fixture.editor->setDelta(drop);
    drawn = false;
    while (!drawn)
      Gtk::Main::iteration(true);
    state.PauseTiming();
    EditorFixture::pump();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(openFirstFrame, drop, richDrop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openFirstFrame, plainText, plainDrop())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openFirstFrame, drop5KB, richDrop(true, 5 * 1024))->Unit(benchmark::kMillisecond);

void openPlainTextAndShow(benchmark::State& state) {
  EditorFixture fixture;
  const Json plain = plainDrop();
  for (auto _ : state) {
    fixture.editor->setDelta(plain);
    EditorFixture::pump();
  }
}
BENCHMARK(openPlainTextAndShow)->Unit(benchmark::kMillisecond);

void readDelta(benchmark::State& state) {
  EditorFixture fixture;
  fixture.editor->setDelta(richDrop());
  auto buffer = fixture.editor->textView().get_buffer();
  for (auto _ : state) {
    // A user action that changes nothing: the buffer is read back and compared.
    buffer->begin_user_action();
    buffer->end_user_action();
  }
}
BENCHMARK(readDelta)->Unit(benchmark::kMillisecond);

void typeCharacter(benchmark::State& state) {
  EditorFixture fixture;
  const Json drop = richDrop();
  auto buffer = fixture.editor->textView().get_buffer();
  const auto reset = [&] {
    fixture.editor->setDelta(drop);
    // Inside the second paragraph of the middle of the drop.
    buffer->place_cursor(buffer->get_iter_at_offset(buffer->get_char_count() / 2));
    EditorFixture::pump();
  };
  reset();
  int typed = 0;
  for (auto _ : state) {
    const int before = fixture.changes;
    fixture.typeKey(GDK_KEY_x);
    if (fixture.changes != before + 1)
      state.SkipWithError("the typed character was not reported");
    if (++typed % 200 == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(typeCharacter)->Unit(benchmark::kMillisecond);

// Typing and then the frame that shows the character.
void typeCharacterAndShow(benchmark::State& state) {
  EditorFixture fixture;
  fixture.editor->setDelta(richDrop());
  auto buffer = fixture.editor->textView().get_buffer();
  buffer->place_cursor(buffer->get_iter_at_offset(buffer->get_char_count() / 2));
  EditorFixture::pump();
  for (auto _ : state) {
    fixture.typeKey(GDK_KEY_x);
    EditorFixture::pump();
  }
}
BENCHMARK(typeCharacterAndShow)->Unit(benchmark::kMillisecond);

// Ctrl+V of a paragraph of browser HTML into the middle of the drop: the clipboard is read, the
// HTML becomes a Delta and the drop with it is shown again (one undo step).
void pasteHtml(benchmark::State& state) {
  EditorFixture fixture;
  const Json drop = richDrop();
  auto buffer = fixture.editor->textView().get_buffer();
  const std::string html =
      "<meta charset='utf-8'><p>Pasted <b>bold</b> and <a href=\"https://example.org/\">a "
      "link</a></p><ul><li>one</li><li>two</li></ul>";
  Gtk::Clipboard::get()->set(
      {Gtk::TargetEntry("text/html")},
      [&html](Gtk::SelectionData& data, guint) {
        data.set("text/html", 8, reinterpret_cast<const guint8*>(html.data()),
                 static_cast<int>(html.size()));
      },
      [] {});
  const auto reset = [&] {
    fixture.editor->setDelta(drop);
    buffer->place_cursor(buffer->get_iter_at_offset(buffer->get_char_count() / 2));
    EditorFixture::pump();
  };
  reset();
  int pasted = 0;
  for (auto _ : state) {
    const int before = fixture.changes;
    g_signal_emit_by_name(fixture.editor->textView().gobj(), "paste-clipboard");
    while (fixture.changes == before)
      Gtk::Main::iteration(true);
    if (++pasted % 50 == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(pasteHtml)->Unit(benchmark::kMillisecond);

}  // namespace
