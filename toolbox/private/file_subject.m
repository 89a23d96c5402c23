function subject = file_subject(file, args)
% FILE_SUBJECT  The arguments of the readers of source estimates and
%   labels: FILE must be a non-empty char row, and ARGS (the caller's
%   name-value pairs) may hold their one option, 'subject' (the files hold
%   none): its text, '' when not given. Anything else is zor:badArgument.
if ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty char row');
end
subject = '';
if isempty(args)
  return;
end
if mod(numel(args), 2) ~= 0
  base_fail('badArgument', file, 'options come in name-value pairs');
end
for k = 1:2:numel(args)
  if ~ischar(args{k}) || ~strcmpi(args{k}, 'subject')
    base_fail('badArgument', file, 'unknown option (the option is ''subject'')');
  end
  v = args{k + 1};
  if ~ischar(v) || (~isempty(v) && size(v, 1) ~= 1)
    base_fail('badArgument', file, 'subject must be text');
  end
  subject = v;
end
end
