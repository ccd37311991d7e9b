/*
 * Lets the player edit the rules in a list, with a live test of a sample line. rules_dialog works
 * on its own copy, rules_, which is set in ZConfig only on OK, so Cancel drops the changes,
 * imports included. Add and edit open a rule_editor, which hands back a rule only after its
 * colours and pattern have passed. List rows and rules_ share their indexes; changes to the order
 * or content end in fill(), which rebuilds the rows and refreshes the preview.
 */
#include "app/rules_dialog.h"

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/rule_commands.h"
#include "app/rule_preview.h"
#include "config/zconfig.h"
#include "display/rule_engine.h"

namespace {

// FromUTF8 gives an empty string when the bytes are not valid UTF-8.
wxString text_of(const std::string& utf8) { return wxString::FromUTF8(utf8.c_str()); }
// The buffer from ToUTF8 lives only to the end of this expression, so its bytes are copied into
// the string here.
std::string utf8_of(const wxString& text) { return std::string(text.ToUTF8().data()); }

// Indexed by the value of kest_rule_kind and also used to fill the Kind choice, so the order must
// follow the enum.
const char* const kind_labels[] = {"Highlight", "Gag", "Alias", "Cue"};
// Must follow the order of kest_rule_match, because the selected index is cast to it and back.
const char* const match_labels[] = {"Contains", "Starts with", "Whole word", "Regular expression"};

// One line of the list: "Highlight  "hits you"  #ff0000".
wxString rule_line(const kest_player_rule& rule) {
    std::string line = std::string(kind_labels[static_cast<int>(rule.kind)]) + ": " + rule_pattern_text(rule);
    switch (rule.kind) {
    case kest_rule_kind::highlight: line += "  " + kest_rule_color_text(rule.foreground); break;
    case kest_rule_kind::alias: line += " = " + rule.text; break;
    case kest_rule_kind::cue:
        if (!rule.sound.empty()) line += "  sound " + rule.sound;
        if (!rule.text.empty()) line += "  says \"" + rule.text + "\"";
        break;
    case kest_rule_kind::gag: break;
    }
    // The name is shown only when it adds something; a rule left unnamed gets its pattern as its
    // name.
    if (!rule.name.empty() && rule.name != rule.pattern) line += "  (" + rule.name + ")";
    return text_of(line);
}

// Add and Edit: every field of one rule. OK is refused, with the reason, while
// the pattern or a colour cannot be used.
class rule_editor : public wxDialog {
public:
    rule_editor(wxWindow* parent, const kest_player_rule& rule)
        : wxDialog(parent, wxID_ANY, "Rule", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          rule_(rule) {
        auto* grid = new wxFlexGridSizer(2, 6, 8);
        grid->AddGrowableCol(1);
        // Each row fills both columns of the grid. Check boxes carry their own text, so their
        // label column is left blank.
        auto row = [&](const char* label, wxWindow* field) {
            grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(field, 1, wxEXPAND);
        };
        kind_ = new wxChoice(this, wxID_ANY);
        for (const char* label : kind_labels) kind_->Append(label);
        kind_->SetSelection(static_cast<int>(rule.kind));
        row("Kind", kind_);
        name_ = new wxTextCtrl(this, wxID_ANY, text_of(rule.name));
        row("Name", name_);
        pattern_ = new wxTextCtrl(this, wxID_ANY, text_of(rule.pattern));
        row("Pattern (an alias: its word)", pattern_);
        match_ = new wxChoice(this, wxID_ANY);
        for (const char* label : match_labels) match_->Append(label);
        match_->SetSelection(static_cast<int>(rule.match));
        row("Match", match_);
        case_sensitive_ = new wxCheckBox(this, wxID_ANY, "Case sensitive");
        case_sensitive_->SetValue(rule.case_sensitive);
        row("", case_sensitive_);
        foreground_ = new wxTextCtrl(this, wxID_ANY, text_of(kest_rule_color_text(rule.foreground)));
        row("Text colour (name or #rrggbb)", foreground_);
        background_ = new wxTextCtrl(this, wxID_ANY, text_of(kest_rule_color_text(rule.background)));
        row("Background colour", background_);
        bold_ = new wxCheckBox(this, wxID_ANY, "Bold");
        bold_->SetValue(rule.bold);
        row("", bold_);
        whole_line_ = new wxCheckBox(this, wxID_ANY, "Colour the whole line");
        whole_line_->SetValue(rule.whole_line);
        row("", whole_line_);
        log_gagged_ = new wxCheckBox(this, wxID_ANY, "A gagged line still goes to the session log");
        log_gagged_->SetValue(rule.log_gagged);
        row("", log_gagged_);
        text_ = new wxTextCtrl(this, wxID_ANY, text_of(rule.text));
        row("Alias commands (; between) / cue speech", text_);
        sound_ = new wxTextCtrl(this, wxID_ANY, text_of(rule.sound));
        row("Cue sound", sound_);

        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(grid, 1, wxEXPAND | wxALL, 10);
        outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
        SetSizerAndFit(outer);
        SetMinSize(wxSize(520, -1));
        // Bound on the dialog itself, so on_ok runs before the standard OK handling and can stop
        // the dialog from closing.
        Bind(wxEVT_BUTTON, &rule_editor::on_ok, this, wxID_OK);
    }

    const kest_player_rule& rule() const { return rule_; }

private:
    // An empty field is valid and means no colour. For text that cannot be read it shows a message
    // naming the field by what, and returns false.
    bool read_color(wxTextCtrl* field, int32_t* color, const char* what) {
        std::string text = utf8_of(field->GetValue());
        if (text.empty()) {
            *color = kest_player_rule::no_color;
            return true;
        }
        if (kest_parse_rule_color(text, color)) return true;
        wxMessageBox(wxString::Format("Unknown %s colour '%s': use a colour name or #rrggbb.", what, text_of(text)),
                     "Rule", wxOK | wxICON_ERROR, this);
        return false;
    }

    void on_ok(wxCommandEvent& event) {
        // Starts from the rule as given, so settings without a field here, such as enabled, keep
        // their values. The work is done on a copy so that a refused OK leaves rule_ as it was.
        kest_player_rule rule = rule_;
        // The choice's index is the enum value, as set up in the constructor.
        rule.kind = static_cast<kest_rule_kind>(kind_->GetSelection());
        rule.name = utf8_of(name_->GetValue());
        rule.pattern = utf8_of(pattern_->GetValue());
        rule.match = static_cast<kest_rule_match>(match_->GetSelection());
        rule.case_sensitive = case_sensitive_->GetValue();
        rule.bold = bold_->GetValue();
        rule.whole_line = whole_line_->GetValue();
        rule.log_gagged = log_gagged_->GetValue();
        rule.text = utf8_of(text_->GetValue());
        rule.sound = utf8_of(sound_->GetValue());
        // Stops at the first bad colour, so one press of OK shows one message. Returning without
        // Skip keeps the dialog open.
        if (!read_color(foreground_, &rule.foreground, "text") || !read_color(background_, &rule.background, "background"))
            return;
        kest_rule_pattern pattern;
        // Runs for each kind of rule, aliases and cues too, with the match and case setting chosen
        // above. The compiled pattern itself is not kept.
        std::string error = pattern.compile(rule.pattern, rule.match, rule.case_sensitive);
        if (!error.empty()) {
            wxMessageBox(text_of("The pattern cannot be used: " + error), "Rule", wxOK | wxICON_ERROR, this);
            return;
        }
        if (rule.name.empty()) rule.name = rule.pattern;
        // Reached only when the checks have passed; the caller reads it through rule() after
        // ShowModal returns wxID_OK.
        rule_ = rule;
        // Passes the event on to the dialog's standard handling, which closes it with wxID_OK.
        event.Skip();
    }

    kest_player_rule rule_;
    wxChoice* kind_;
    wxTextCtrl* name_;
    wxTextCtrl* pattern_;
    wxChoice* match_;
    wxCheckBox* case_sensitive_;
    wxTextCtrl* foreground_;
    wxTextCtrl* background_;
    wxCheckBox* bold_;
    wxCheckBox* whole_line_;
    wxCheckBox* log_gagged_;
    wxTextCtrl* text_;
    wxTextCtrl* sound_;
};

class rules_dialog : public wxDialog {
public:
    explicit rules_dialog(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "Rules", wxDefaultPosition, wxSize(640, 480),
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          rules_(ZConfig::instance().get_player_rules()) {
        list_ = new wxCheckListBox(this, wxID_ANY);
        list_->SetName("rule list");
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        // Makes one button of the side column and ties it to a method without arguments. The inner
        // lambda copies the method pointer and this, since it runs long after the constructor's
        // locals are gone.
        auto button = [&](const char* label, void (rules_dialog::*handler)()) {
            auto* b = new wxButton(this, wxID_ANY, label);
            b->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
            buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
        };
        button("&Add...", &rules_dialog::add);
        button("&Edit...", &rules_dialog::edit);
        button("&Delete", &rules_dialog::remove);
        button("Move &Up", &rules_dialog::move_up);
        button("Move Do&wn", &rules_dialog::move_down);
        button("E&xport...", &rules_dialog::export_rules);
        button("&Import...", &rules_dialog::import_rules);

        auto* top = new wxBoxSizer(wxHORIZONTAL);
        top->Add(list_, 1, wxEXPAND | wxRIGHT, 8);
        top->Add(buttons, 0);
        sample_ = new wxTextCtrl(this, wxID_ANY);
        sample_->SetName("rule test line");
        // Starts with two empty lines, the height of a real result, so the first layout leaves
        // room for it.
        preview_ = new wxStaticText(this, wxID_ANY, "\n");
        preview_->SetName("rule test result");

        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(top, 1, wxEXPAND | wxALL, 10);
        outer->Add(new wxStaticText(this, wxID_ANY, "Test a line:"), 0, wxLEFT | wxRIGHT, 10);
        outer->Add(sample_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
        outer->Add(preview_, 0, wxEXPAND | wxALL, 10);
        outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
        SetSizer(outer);

        list_->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
            int at = event.GetInt();
            // A row's tick is the rule's enabled flag. The index is checked before it is used on
            // rules_.
            if (at >= 0 && at < static_cast<int>(rules_.size())) rules_[static_cast<size_t>(at)].enabled = list_->IsChecked(at);
            update_preview();
        });
        list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { edit(); });
        sample_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { update_preview(); });
        // The only place where the dialog changes the configuration: the whole list is replaced at
        // once. Skip then lets the standard handling close the dialog.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            ZConfig::instance().set_player_rules(rules_);
            event.Skip();
        }, wxID_OK);
        // Must come after the controls are made, because fill() uses the list, the sample field
        // and the preview.
        fill(0);
    }

private:
    // Rebuilds the rows from rules_ and then selects one. Clearing the list loses the selection,
    // so callers pass the row that should have it; an index outside the list, such as -1 when it
    // is empty, selects nothing.
    void fill(int selected) {
        list_->Clear();
        for (size_t i = 0; i < rules_.size(); ++i) {
            list_->Append(rule_line(rules_[i]));
            list_->Check(static_cast<unsigned>(i), rules_[i].enabled);
        }
        if (selected >= 0 && selected < static_cast<int>(rules_.size())) list_->SetSelection(selected);
        update_preview();
    }

    void update_preview() {
        // The engine gets the edited rules each time, so the test shows changes that are not saved
        // yet.
        engine_.set_rules(rules_);
        std::string sample = utf8_of(sample_->GetValue());
        // An empty sample shows two blank lines in place of a result, which keeps the label as
        // high as a preview.
        preview_->SetLabel(sample.empty() ? wxString("\n") : text_of(kest_rule_preview(engine_, sample)));
    }

    int selection() const { return list_->GetSelection(); }

    void add() {
        // The editor works on a default rule, which joins the list only after OK; Cancel leaves
        // nothing behind.
        rule_editor editor(this, kest_player_rule{});
        if (editor.ShowModal() != wxID_OK) return;
        rules_.push_back(editor.rule());
        fill(static_cast<int>(rules_.size()) - 1);
    }

    void edit() {
        int at = selection();
        // Nothing is selected, so there is nothing to edit. The double click on the list comes
        // through here as well.
        if (at == wxNOT_FOUND) return;
        rule_editor editor(this, rules_[static_cast<size_t>(at)]);
        if (editor.ShowModal() != wxID_OK) return;
        rules_[static_cast<size_t>(at)] = editor.rule();
        fill(at);
    }

    void remove() {
        int at = selection();
        if (at == wxNOT_FOUND) return;
        rules_.erase(rules_.begin() + at);
        // Selects the rule that moved into the gap, or the new last one: after deleting row 4 of
        // rows 0 to 4, row 3 is selected. Deleting the only rule gives -1, which selects nothing.
        fill(std::min(at, static_cast<int>(rules_.size()) - 1));
    }

    void move(int by) {
        int at = selection();
        int to = at + by;
        // The first test is needed for a move down: without a selection at is -1 and to becomes 0,
        // which the range tests alone would let through.
        if (at == wxNOT_FOUND || to < 0 || to >= static_cast<int>(rules_.size())) return;
        std::swap(rules_[static_cast<size_t>(at)], rules_[static_cast<size_t>(to)]);
        // The selection follows the moved rule, so pressing the button again carries it further.
        fill(to);
    }
    void move_up() { move(-1); }
    void move_down() { move(1); }

    void export_rules() {
        wxFileDialog chooser(this, "Export rules", "", "rules.xml", "Rule files (*.xml)|*.xml|All files|*",
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (chooser.ShowModal() != wxID_OK) return;
        // Writes the list as it stands in the dialog, with changes not yet confirmed by OK.
        if (!save_player_rules_file(utf8_of(chooser.GetPath()).c_str(), rules_))
            wxMessageBox("The rules could not be saved to " + chooser.GetPath() + ".", "Rules", wxOK | wxICON_ERROR, this);
    }

    // Aliases can send anything the player could type, so imported ones are shown before they are added.
    void import_rules() {
        wxFileDialog chooser(this, "Import rules", "", "", "Rule files (*.xml)|*.xml|All files|*",
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK) return;
        // Loaded into a list of its own, so a file that fails to load, or a No below, leaves
        // rules_ untouched.
        std::vector<kest_player_rule> imported;
        std::string error;
        if (!load_player_rules_file(utf8_of(chooser.GetPath()).c_str(), imported, error)) {
            wxMessageBox(text_of(error), "Rules", wxOK | wxICON_ERROR, this);
            return;
        }
        std::string aliases;
        for (const kest_player_rule& rule : imported)
            if (rule.kind == kest_rule_kind::alias) aliases += "\n" + rule.pattern + " = " + rule.text;
        // The count covers all kinds of rule, while only the aliases are spelled out below it.
        std::string question = std::to_string(imported.size()) + " rules to add.";
        if (!aliases.empty()) question += "\n\nThese aliases will send what they say when you type them:" + aliases;
        if (wxMessageBox(text_of(question + "\n\nAdd them?"), "Import rules", wxYES_NO | wxICON_QUESTION, this) != wxYES)
            return;
        // Added at the end in the file's order, without comparing them with the rules already
        // there. Like other changes they reach the configuration only with OK.
        rules_.insert(rules_.end(), imported.begin(), imported.end());
        fill(static_cast<int>(rules_.size()) - 1);
    }

    std::vector<kest_player_rule> rules_;
    kest_rule_engine engine_;
    wxCheckListBox* list_;
    wxTextCtrl* sample_;
    wxStaticText* preview_;
};

}  // namespace

// Returns only when the player has closed the dialog. The result is not needed, since the OK
// handler has already set the rules.
void kest_show_rules_dialog(wxWindow* parent) {
    rules_dialog dialog(parent);
    dialog.ShowModal();
}

// Gives back the dialog without showing it. It is on the heap, so unlike the local one above it
// outlives this call and the caller or its parent window must see to its end.
wxDialog* kest_make_rules_dialog(wxWindow* parent) { return new rules_dialog(parent); }
