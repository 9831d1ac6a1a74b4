import { PICTURE_TEMPLATES, templateUrl } from "./pictures";

/** Six template pictures as one radio group. */
export function PicturePicker({
  value,
  onChange,
  disabled,
}: {
  value: string;
  onChange(id: string): void;
  disabled?: boolean;
}) {
  return (
    <fieldset className="picture-picker" disabled={disabled}>
      <legend>Profile picture</legend>
      <div className="picture-choices">
        {PICTURE_TEMPLATES.map((template) => (
          <label key={template.id} className={template.id === value ? "picture-choice selected" : "picture-choice"}>
            <input
              type="radio"
              name="profile-picture"
              value={template.id}
              checked={template.id === value}
              onChange={() => onChange(template.id)}
              aria-label={template.label}
            />
            <img src={templateUrl(template.id)} alt="" draggable={false} />
          </label>
        ))}
      </div>
    </fieldset>
  );
}
